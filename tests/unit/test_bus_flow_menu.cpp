// The bus menu as the fixture scene holds it: the level grid from the saved progress, the
// showroom's paints, the links its buttons open when the links file is missing or broken,
// and what the content check says of a menu or a level built wrong.
#include <fstream>
#include <string>
#include <vector>

#include "engine/content_check.h"
#include "menus/menu_manager.h"
#include "platform/ui_button.h"
#include "run_terminus.h"
#include "state/saved_keys.h"
#include "temp_folder.h"
#include "test_bus_flow_support.h"

using namespace terminus;
using namespace terminus::test;

namespace {

constexpr int kAbsent = -1;

/// Indices of the level buttons that take presses, joined by ",".
std::string pressable(MenuManager& menu) {
  std::string out;
  for (int i = 0; i < menu.levelsButtons.size(); ++i)
    if (menu.levelsButtons[i]->interactable) out += (out.empty() ? "" : ",") + std::to_string(i);
  return out;
}

TEST(BusMenu, TheLevelGridOpensWhatTheSavedProgressAllows) {
  struct Row {
    int city, offroad;  // stored before the menu opens; kAbsent: a first run
    const char* pressable;
  };
  const Row rows[] = {
      {kAbsent, kAbsent, "0,10"},
      {4, 13, "0,1,2,3,10,11,12"},
      // Level 10 completed: the city count also opens level 11, which is open anyway.
      {11, 11, "0,1,2,3,4,5,6,7,8,9,10"},
      {11, 21, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("city " + std::to_string(r.city) + ", off-road " + std::to_string(r.offroad));
    BusFlow f;
    PrefsStore& prefs = f.host.prefs();
    if (r.city != kAbsent) prefs.set(keys::kUnLockedLevelsCity, r.city);
    if (r.offroad != kAbsent) prefs.set(keys::kUnLockedLevelsOffroad, r.offroad);
    f.load(BusFlow::kMenu);
    MenuManager& menu = f.script<MenuManager>("Menu");
    EXPECT_EQ(pressable(menu), r.pressable);
    // The first-run values fill in what is absent and never overwrite what is stored.
    EXPECT_EQ(prefs.get(keys::kUnLockedLevelsCity), r.city == kAbsent ? 1 : r.city);
    EXPECT_EQ(prefs.get(keys::kUnLockedLevelsOffroad), r.offroad == kAbsent ? 11 : r.offroad);
    EXPECT_EQ(prefs.get(keys::unlockedVehicleKey(1)), 2);
    EXPECT_EQ(prefs.get(keys::unlockedVehicleKey(6)), 1);
  }
}

TEST(BusMenu, TheColourButtonsPaintTheShownBusFromTheTableAndNothingElse) {
  // Each paint is the float nearest to its 0-255 value / 255, opaque.
  auto rgb = [](int r, int g, int b) { return Color{float(r / 255.0), float(g / 255.0), float(b / 255.0), 1.0f}; };
  BusFlow f;
  AssetLibrary& assets = f.engine().assets();
  const Color before = assets.material("BusBody2")->color;
  struct Row {
    int index;
    Color paint;  // what body[2] holds after the press
  };
  const Row rows[] = {
      {0, before},          {6, before},          {1, rgb(246, 34, 34)}, {2, rgb(70, 189, 22)},
      {3, rgb(0, 139, 255)}, {4, rgb(210, 187, 0)}, {5, rgb(102, 198, 206)}, {-3, rgb(102, 198, 206)},
  };
  MenuManagerState::temp = 2;
  f.load(BusFlow::kMenu);
  MenuManager& menu = f.script<MenuManager>("Menu");
  for (const Row& r : rows) {
    SCOPED_TRACE("ChangeColor " + std::to_string(r.index));
    f.press<MenuManager>(menu, "ChangeColor", [&](MenuManager& m) { m.ChangeColor(r.index); });
    const Color c = assets.material("BusBody2")->color;
    EXPECT_EQ(c.r, r.paint.r);
    EXPECT_EQ(c.g, r.paint.g);
    EXPECT_EQ(c.b, r.paint.b);
    EXPECT_EQ(c.a, r.paint.a);
  }
  EXPECT_FLOAT_EQ(rgb(246, 34, 34).r, 0.9647059f);
  EXPECT_FLOAT_EQ(rgb(0, 139, 255).g, 0.54509807f);
  // Only the shown bus's material changes.
  for (int i : {0, 1, 3, 4, 5}) {
    const std::string name = "BusBody" + std::to_string(i);
    BusFlow fresh;
    EXPECT_EQ(assets.material(name)->color, fresh.engine().assets().material(name)->color) << name;
  }
}

// A links file that is missing or broken is named once, in a content fault of the first
// press; the link buttons open nothing and the menu goes on.
TEST(BusMenu, WithoutAUsableLinksFileTheLinkButtonsOpenNothingAndSayWhyOnce) {
  struct Row {
    const char* file;  // contents of config/links.json; null: no file
    const char* why;
  };
  const Row rows[] = {
      {nullptr, "config/links.json does not exist in the content folder"},
      {"{\"links\": {\"moreGames1\": ", "links.json: "},
      {R"j({"links": {"moreGames1": "javascript:alert(1)"}})j",
       "/links/moreGames1: expected an http://, https:// or market:// link"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file ? r.file : "(no file)");
    TempFolder content;
    if (r.file) {
      std::filesystem::create_directories(content.path / "config");
      std::ofstream(content.path / "config" / "links.json") << r.file;
    }
    BusFlow f(content.path);
    f.load(BusFlow::kMenu);
    MenuManager& menu = f.script<MenuManager>("Menu");
    const uint64_t faultsBefore = f.engine().faults().count();
    for (int press = 0; press < 2; ++press)
      f.press<MenuManager>(menu, "Rikshaw", [](MenuManager& m) { m.Rikshaw(); });
    EXPECT_TRUE(f.engine().links().opened().empty());
    EXPECT_EQ(f.engine().faults().count(), faultsBefore + 1);
    const auto& lines = f.host.log().lines();
    const auto named = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find("no link is configured for 'moreGames1'") != std::string::npos && l.find(r.why) != std::string::npos;
    });
    EXPECT_EQ(named, 1);
  }
}

TEST(BusFlowContent, TheContentCheckFindsAMenuOrLevelBuiltWrong) {
  struct Row {
    int scene;
    std::function<void(Scene&)> spoil;
    const char* finding;  // null: the fixture as it is holds every rule
  };
  auto button = [](Scene& s, const char* path) -> UiButton& { return s.find(path)->part<UiButton>(); };
  const Row rows[] = {
      {BusFlow::kMenu, [](Scene&) {}, nullptr},
      {BusFlow::kLevel, [](Scene&) {}, nullptr},
      {BusFlow::kMenu, [&](Scene& s) { button(s, "Canvas/CityPanel/Level_3").argInt = 4; },
       "levelsButtons: entry 2 'Canvas/CityPanel/Level_3' must call LevelSelction 3 on this menu"},
      {BusFlow::kMenu, [&](Scene& s) { button(s, "Canvas/LevelsPanel/Level_11").interactable = true; },
       "levelsButtons: entry 10 'Canvas/LevelsPanel/Level_11' must not be interactable in the scene"},
      {BusFlow::kMenu,
       [](Scene& s) {
         auto& body = s.find("Menu")->part<MenuManager>().body;
         body.push_back(body[0]);
       },
       "body: needs one material per bus of 'bus' (6), has 7"},
      {BusFlow::kLevel, [](Scene& s) { s.find("Buses/Bus3/Bus")->setActive(true); },
       "buses: entry 3 'Buses/Bus3/Bus' must be switched off in the scene; the set-up switches on the chosen bus"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.finding ? r.finding : "as it is");
    BusFlow f;
    std::string error;
    auto scene = f.loader->load(f.build->at(r.scene)->file, r.scene, error);
    ASSERT_TRUE(scene) << error;
    r.spoil(*scene);
    auto findings = checkContentRules(*scene, f.host.registry());
    if (!r.finding) {
      EXPECT_TRUE(findings.empty()) << findings.front().objectPath << ": " << findings.front().message;
      continue;
    }
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].message, r.finding);
  }
}

// Given relative to where it runs, as the project's docs write it.
TEST(BusFlowContent, CheckContentPassesOnTheFixtureFolder) {
  TempFolder scratch;
  RunResult r = runTerminus("check-content --content tests/fixtures/bus_flow", scratch.path,
                            "cd " + quoted(TERMINUS_SOURCE_DIR) + " &&");
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("scenes/colour_picker.json"), std::string::npos) << r.out;
}

}  // namespace
