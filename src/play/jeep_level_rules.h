#pragma once
// What each level of the jeep level scene must hold for a player to finish it, checked by
// `terminus check-content` as a rule of levelmanagar1 (which shows level N's tree and puts
// the jeep on spawn point N):
//   - a finish line (finish or finish5) in the level's tree;
//   - at least one fail volume (levelfail) in it;
//   - its checkpoints in one chain: the first shown, each writing its place in the chain
//     (1, 2, 3, ...) and the last showing the finish line; with no checkpoints, the finish
//     line shown from the start;
//   - the spawn point on the ground under it, where a jeep stands (0.97 m up);
//   - no Cenable in levels 1 and 2, where it raises the level number as the level starts
//     (the complete panel's Next would then skip a level).
// Parts the scene disables are not counted.
#include "platform/content_rules.h"
#include "play/levelmanagar1.h"

namespace terminus {

/// Each level's course, as above; one finding per thing wrong, naming the level's entry.
void checkLevelCourses(const levelmanagar1& manager, RuleReport& out);

}  // namespace terminus
