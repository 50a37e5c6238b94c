#include "game/level_entry.h"

#include "state/saved_keys.h"
#include "state/scene_list.h"

namespace terminus {

namespace {
// The vehicle is the one the player last picked in this run (the showroom's and the shop's
// shared values), the first at start: the same the level's menu button would play.
constexpr LevelEntry kEntries[] = {
    {"bus", scenes::bus::kLevel, "MenuManager.levelNumber", keys::kBusLevelCount},
    {"jeep", scenes::jeep::kLevel, "LevelSelection.levelnumber", scenes::jeep::kLevelCount},
};
}  // namespace

std::span<const LevelEntry> levelEntries() { return kEntries; }

const LevelEntry* levelEntry(std::string_view flow) {
  for (const LevelEntry& e : kEntries)
    if (e.flow == flow) return &e;
  return nullptr;
}

}  // namespace terminus
