// The bus level's set-up over all twenty levels, as the fixture scene plays them: sky,
// environment, extra scenery, rate prompt, the chosen bus on the level's spawn point, and
// the clock's first reading.
#include <string>
#include <vector>

#include "platform/text_label.h"
#include "state/menu_manager_state.h"
#include "test_bus_flow_support.h"

using namespace terminus;
using namespace terminus::test;

namespace {

/// The groups the set-up may switch on, as a list of those that are on ("City Extra1").
std::string shownGroups(BusFlow& f) {
  std::string out;
  for (const char* path : {"City", "OffRoad", "Extras/Extra1", "Extras/Extra2", "Extras/Extra3", "Canvas/RatePanel",
                           "SecObj"})
    if (f.at(path).activeSelf()) out += (out.empty() ? "" : " ") + std::string(path);
  return out;
}

std::string activeBuses(BusFlow& f) {
  std::string out;
  for (int i = 0; i < 6; ++i)
    if (f.at("Buses/Bus" + std::to_string(i) + "/Bus").activeSelf()) out += std::to_string(i);
  return out;
}

TEST(BusLevelSetUp, EachLevelGetsItsSkyEnvironmentExtrasAndClock) {
  struct Row {
    int level;
    const char* sky;
    const char* shown;
    const char* clock;  // 0.25 s after the start
  };
  const Row rows[] = {
      {1, "SkyCity", "City Extras/Extra1", "01:30"},
      {2, "SkyCity", "City Extras/Extra1", "01:40"},
      {3, "SkyCity", "City Extras/Extra2", "02:30"},
      {4, "SkyCity", "City Extras/Extra2", "02:30"},
      {5, "SkyCity", "City Extras/Extra3", "02:30"},
      {6, "SkyCity", "City Extras/Extra3", "02:30"},
      {7, "SkyCity", "City Extras/Extra1 Canvas/RatePanel", "03:30"},
      {8, "SkyCity", "City Extras/Extra1", "04:00"},
      {9, "SkyCity", "City Extras/Extra2", "04:00"},
      {10, "SkyCity", "City OffRoad Extras/Extra2", "04:30"},
      {11, "SkyOffroad", "OffRoad Extras/Extra3 SecObj", "01:40"},
      {12, "SkyOffroad", "OffRoad Extras/Extra3 SecObj", "02:00"},
      {13, "SkyOffroad", "OffRoad Extras/Extra1 SecObj", "02:30"},
      {14, "SkyOffroad", "OffRoad Extras/Extra1 SecObj", "03:00"},
      {15, "SkyOffroad", "OffRoad Extras/Extra2 SecObj", "03:30"},
      {16, "SkyOffroad", "OffRoad Extras/Extra2 SecObj", "03:30"},
      {17, "SkyOffroad", "OffRoad Extras/Extra3 Canvas/RatePanel SecObj", "04:00"},
      {18, "SkyOffroad", "OffRoad Extras/Extra3 SecObj", "04:30"},
      {19, "SkyOffroad", "OffRoad Extras/Extra3 SecObj", "05:30"},
      {20, "SkyCity", "City OffRoad Extras/Extra3 SecObj", "05:30"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("level " + std::to_string(r.level));
    BusFlow f;
    const int bus = (r.level - 1) % 6;  // every bus is driven on some level
    MenuManagerState::levelNumber = r.level;
    MenuManagerState::carSelected = bus;
    f.load(BusFlow::kLevel);

    ASSERT_NE(f.scene().skyMaterial(), nullptr);
    EXPECT_EQ(f.scene().skyMaterial()->name, r.sky);
    EXPECT_EQ(shownGroups(f), r.shown);
    EXPECT_TRUE(f.at("GameObj").activeSelf());
    EXPECT_EQ(activeBuses(f), std::to_string(bus));
    std::string levelsOn;
    for (int n = 1; n <= 20; ++n)
      if (f.at("Levels/Level_" + std::to_string(n)).activeSelf()) levelsOn += std::to_string(n);
    EXPECT_EQ(levelsOn, std::to_string(r.level));
    SceneObject& chosen = f.at("Buses/Bus" + std::to_string(bus) + "/Bus");
    EXPECT_LT(length(chosen.position() - Vec3{0, 1.67f, 0}), 0.01f);

    f.frames(14);
    EXPECT_EQ(f.script<TextLabel>("Canvas/GameplayPanel/Time").text, "");
    f.frames(1);
    EXPECT_EQ(f.script<TextLabel>("Canvas/GameplayPanel/Time").text, r.clock);
  }
}

// The showroom stores only 0 to 5; a choice past the buses switches none on, and the
// set-up's lookup of the bus is then a content fault, not a crash.
TEST(BusLevelSetUp, AVehicleChoiceOutsideTheSixBusesSwitchesNoneOn) {
  for (int choice : {-1, 6}) {
    SCOPED_TRACE(choice);
    BusFlow f;
    MenuManagerState::levelNumber = 1;
    MenuManagerState::carSelected = choice;
    f.load(BusFlow::kLevel);
    EXPECT_EQ(activeBuses(f), "");
    EXPECT_GT(f.engine().faults().count(), 0u);
    f.frames(15);
    EXPECT_EQ(f.script<TextLabel>("Canvas/GameplayPanel/Time").text, "01:30");
  }
}

}  // namespace
