#pragma once
// How each flow's levels are entered: the level scene's build index in the flow's build, and
// the shared value the level scene reads its level number from, which the flow's menu
// buttons set before they load it (the bus menu's level grid, the jeep level selection).
// The app opens a level straight from the command line with it (--level N), and gives a
// level scene played on its own (--scene) a level to play.
#include <span>
#include <string_view>

namespace terminus {

struct LevelEntry {
  std::string_view flow;        ///< "bus", "jeep"
  int levelScene = 0;           ///< build index of the level scene
  std::string_view levelValue;  ///< the shared value holding the level number, 1-based
  int levels = 0;               ///< levels 1 to this
};

std::span<const LevelEntry> levelEntries();
/// The entry of `flow`, or null for a flow without levels (the title).
const LevelEntry* levelEntry(std::string_view flow);

}  // namespace terminus
