#pragma once
// The scenes that scripts load, by build index in their flow's build, or by name.
// Loads resolve in the running flow's build (content/builds/bus.json, jeep.json), so the
// two flows may reuse the same indices for different scenes.
#include <string_view>

namespace terminus::scenes {

namespace bus {
/// The bus menu (MenuManager): level grids and the showroom.
constexpr int kMenu = 0;
/// The bus level (GamePlayManager, Timer, the route); plays MenuManager.levelNumber.
constexpr int kLevel = 1;
}  // namespace bus

namespace jeep {
constexpr int kMainMenu = 0;
/// The vehicle shop (RotateBus).
constexpr int kShop = 1;
/// The level selection (LevelSelection, lockmanager).
constexpr int kLevelSelection = 2;
/// The jeep level (levelmanagar1); plays LevelSelection.levelnumber.
constexpr int kLevel = 3;
/// Jeep levels are numbered 1 to kLevelCount: the level selection offers them all, so the
/// jeep level holds one level tree and spawn point for each, and the selection one lock.
constexpr int kLevelCount = 12;
/// Names in the jeep build: "First" is the jeep level, "MainMenu" the jeep main menu.
constexpr std::string_view kFirst = "First";
constexpr std::string_view kMainMenuName = "MainMenu";
}  // namespace jeep

}  // namespace terminus::scenes
