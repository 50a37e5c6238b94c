#pragma once
// What the bus build expects of its level scene beyond each script's own rules: that every
// level the scene has built (a level tree holding any route stop) plays as the passenger
// plan has it. `terminus check-content` runs it on the scene that holds the
// GamePlayManager (src/app/cmd_check_content.cpp). Each problem is one line naming the
// object's path.
//
// A built level holds, inside its tree:
//   - the stops its plan needs, each a TriggerVolume tagged with its route tag: "Pickup";
//     "Pick_2" when the level has a second group and "Pick_3" with a third; "Final" or
//     "FinalDrop" to end it; no "Drop_2" on a level of fewer than four passengers (it would
//     bring out passengers the level does not have);
//   - its passengers: objects tagged "Passenger_1" up to its count, named from the seat
//     table, each with an AnimController and a PathMover;
//   - a traffic path container: an object tagged "PathManager" with at least two children
//     carrying a WaypointPath, in the tree or outside every level tree.
// When the buses' autopilots follow the active route (the attract demo and the campaign's
// play-tests drive the levels that way) it also holds an AutopilotRoute whose stops come up
// to each of its stop volumes, and every stop carries a GuideMarker (the windowed game's
// guidance points at it).
#include <string>
#include <vector>

namespace terminus {

class Scene;

/// Problems of the bus level scene; empty when there is no GamePlayManager in it.
std::vector<std::string> busLevelProblems(const Scene& scene);

}  // namespace terminus
