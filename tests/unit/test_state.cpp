// Shared values by their text names, the first-run saved progress and the saved key names.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "engine/host.h"
#include "engine/memory_prefs_store.h"
#include "game/register_game.h"
#include "state/camtwo_state.h"
#include "state/car_selection_state.h"
#include "state/first_run.h"
#include "state/level_selection_state.h"
#include "state/menu_manager_state.h"
#include "state/passengers_controller_state.h"
#include "state/rotate_bus_state.h"
#include "state/saved_keys.h"
#include "state/timer_state.h"

using namespace terminus;

namespace {

// A row states one shared value from both sides: the name and start value the registry should
// hold, and a reader that goes straight to the static member. Comparing the two catches an entry
// whose name is bound to the wrong member.
struct SharedRow {
  const char* name;
  SharedValue start;
  SharedValue other;                     // some value that is not the start value
  // This is a function and not a stored value because the table is built once and then reused. A
  // copy taken at that moment would miss later set and reset calls.
  std::function<SharedValue()> direct;  // the value as scripts read it
};

// The names here must match the registry's list exactly, so a newly registered shared value needs
// a row too. In a new row, other has to differ from start, or the set and reset checks would pass
// without anything having changed.
const std::vector<SharedRow>& sharedTable() {
  static const std::vector<SharedRow> rows = {
      {"MenuManager.levelNumber", int32_t(0), int32_t(12), [] { return SharedValue(MenuManagerState::levelNumber); }},
      {"MenuManager.carSelected", int32_t(0), int32_t(4), [] { return SharedValue(MenuManagerState::carSelected); }},
      {"MenuManager.temp", int32_t(0), int32_t(2), [] { return SharedValue(MenuManagerState::temp); }},
      {"MenuManager.next", false, true, [] { return SharedValue(MenuManagerState::next); }},
      {"MenuManager.nextCity", false, true, [] { return SharedValue(MenuManagerState::nextCity); }},
      {"Timer.GameOverChecker", int32_t(0), int32_t(2), [] { return SharedValue(TimerState::GameOverChecker); }},
      {"Timer.stop", false, true, [] { return SharedValue(TimerState::stop); }},
      {"PassengersController.sound", true, false, [] { return SharedValue(PassengersControllerState::sound); }},
      {"LevelSelection.levelnumber", int32_t(0), int32_t(3), [] { return SharedValue(LevelSelectionState::levelnumber); }},
      {"RotateBus.selectedCar", int32_t(0), int32_t(1), [] { return SharedValue(RotateBusState::selectedCar); }},
      {"CarSelection.c", int32_t(0), int32_t(2), [] { return SharedValue(CarSelectionState::c); }},
      {"Camtwo.a", int32_t(0), int32_t(1), [] { return SharedValue(CamtwoState::a); }},
  };
  return rows;
}

// The shared values are static members, so they outlive the Host of a single test. TearDown resets
// them so that a changed value does not leak into the next test of the same process.
struct SharedValuesTest : ::testing::Test {
  Host host{HostOptions{.withKits = false, .registerGame = registerGame}};
  void TearDown() override { host.registry().resetShared(); }
};

TEST_F(SharedValuesTest, EveryValueIsListedByNameWithItsStartValue) {
  // Sets make the comparison independent of registration order, while a missing name and an extra
  // name both still fail.
  std::set<std::string> listed;
  for (auto& e : host.registry().sharedValues()) listed.insert(e.name);
  std::set<std::string> expected;
  for (auto& row : sharedTable()) expected.insert(row.name);
  EXPECT_EQ(listed, expected);

  // The reset comes before the reads, so the result does not depend on what ran earlier in the
  // process.
  host.registry().resetShared();
  for (auto& row : sharedTable()) {
    SCOPED_TRACE(row.name);
    const auto* e = host.registry().sharedValue(row.name);
    // A fatal check, since the lines below dereference the entry.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->start, row.start);
    EXPECT_EQ(e->get(), row.start);
    EXPECT_EQ(row.direct(), row.start);
  }
}

TEST_F(SharedValuesTest, SetByNameIsWhatScriptsReadAndResetPutsItBack) {
  for (auto& row : sharedTable()) {
    SCOPED_TRACE(row.name);
    host.registry().sharedValue(row.name)->set(row.other);
    // The write goes through the registry and the read bypasses it. For Timer.GameOverChecker,
    // set(2) by name must show up as 2 in TimerState::GameOverChecker.
    EXPECT_EQ(row.direct(), row.other);
  }
  // The reset runs once, after the loop has changed all rows, so a single call has to restore the
  // whole table.
  host.registry().resetShared();
  for (auto& row : sharedTable()) EXPECT_EQ(row.direct(), row.start) << row.name;
}

TEST_F(SharedValuesTest, AGameStartedLaterInTheProcessStillResetsToTheStartValues) {
  // An earlier game (or test) left values changed; the next Host must not take those as
  // its start values.
  for (auto& row : sharedTable()) host.registry().sharedValue(row.name)->set(row.other);
  // The second Host registers the game while the statics still hold the changed values.
  // MenuManager.levelNumber is 12 at this point and must be 0 after the reset; a start value taken
  // from the current value during registration would leave it at 12.
  Host later{HostOptions{.withKits = false, .registerGame = registerGame}};
  later.registry().resetShared();
  for (auto& row : sharedTable()) EXPECT_EQ(row.direct(), row.start) << row.name;
}

using Saved = std::map<std::string, int32_t, std::less<>>;

// The whole map is compared, so a stray extra key fails just as a missing one does. Vehicle 1
// starts at 2 where the other vehicles start at 1, and the two level counters start at different
// values.
TEST(FirstRun, AnEmptyStoreGetsTheFirstValues) {
  MemoryPrefsStore prefs;
  writeBusMenuFirstValues(prefs);
  EXPECT_EQ(prefs.values(), (Saved{{"UnlockedVehicle_1", 2},
                                   {"UnlockedVehicle_2", 1},
                                   {"UnlockedVehicle_3", 1},
                                   {"UnlockedVehicle_4", 1},
                                   {"UnlockedVehicle_5", 1},
                                   {"UnlockedVehicle_6", 1},
                                   {"UnLockedLevelsCity", 1},
                                   {"UnLockedLevelsOffroad", 11}}));
  // A second empty store keeps the shop's keys apart from the bus menu's, so each writer is shown
  // to write its own keys and no others.
  MemoryPrefsStore shop;
  writeShopFirstValues(shop);
  EXPECT_EQ(shop.values(), (Saved{{"Car_1", 0}, {"Car_2", 0}, {"Car_3", 0}, {"Car_4", 0}, {"Car_5", 0}}));
}

TEST(FirstRun, ALaterRunKeepsTheProgress) {
  MemoryPrefsStore prefs;
  // The saved values differ from the first-run ones on purpose. UnLockedLevelsOffroad is 0 where a
  // first run writes 11, so a stored zero must count as present and not as absent. TotalCoins
  // belongs to neither writer and must survive both.
  const Saved progress = {{"UnlockedVehicle_1", 7},   {"UnlockedVehicle_4", 2}, {"UnLockedLevelsCity", 6},
                          {"UnLockedLevelsOffroad", 0}, {"Car_1", 1},            {"Car_5", 1},
                          {"TotalCoins", 420}};
  for (auto& [k, v] : progress) prefs.set(k, v);
  writeBusMenuFirstValues(prefs);
  writeShopFirstValues(prefs);
  // The progress stays as it was; only the absent keys are filled in.
  Saved expected = progress;
  // Seven keys were saved; four vehicles and three cars were absent, so the store ends up with 14
  // entries.
  for (const char* bus : {"UnlockedVehicle_2", "UnlockedVehicle_3", "UnlockedVehicle_5", "UnlockedVehicle_6"})
    expected[bus] = 1;
  for (const char* car : {"Car_2", "Car_3", "Car_4"}) expected[car] = 0;
  EXPECT_EQ(prefs.values(), expected);
}

TEST(SavedKeys, NumberedKeysArePlainDecimal) {
  // Car_10 shows that numbers are not padded or cut to one digit, and Car_0 that zero is written
  // like any other number. Saved progress is looked up by these exact strings, so a changed format
  // would lose it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {keys::unlockedVehicleKey(3), "UnlockedVehicle_3"},
      {keys::unlockedVehicleKey(6), "UnlockedVehicle_6"},
      {keys::carKey(2), "Car_2"},
      {keys::carKey(10), "Car_10"},
      {keys::carKey(0), "Car_0"},
  };
  for (auto& [built, expected] : cases) EXPECT_EQ(built, expected);
}

}  // namespace
