/*
 * Checks a loaded scene and gathers every problem as a line of text instead of stopping at the
 * first. busLevelProblems takes the first GamePlayManager in scene order, sorts out the objects
 * that lie in none of its level trees, and builds a Level for each tree that is set. The check
 * functions share that Level's flat lists and append to one vector, so the lines come out level by
 * level. What a level needs follows from its number, which the passenger plan turns into group
 * sizes and a passenger count.
 */
#include "game/bus_build_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "platform/anim_controller.h"
#include "platform/autopilot.h"
#include "platform/autopilot_route.h"
#include "platform/guide_marker.h"
#include "platform/path_mover.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/trigger_volume.h"
#include "platform/waypoint_path.h"
#include "play/game_play_manager.h"
#include "route/passenger_names.h"
#include "route/passenger_plan.h"

namespace terminus {

namespace {

// A tree holding any one of these tags counts as built. A stop whose tag is missing here is left
// out of every stop check.
constexpr std::array<std::string_view, 8> kStopTags = {"Pickup", "Drop",      "Pick_2", "Drop_2",
                                                       "Pick_3", "FinalDrop", "Drop_3", "Final"};
/// How far (on the ground) a route's stop waypoint may be from its stop's volume: the
/// autopilot slows to a crawl at the waypoint and enters the volume just after it.
constexpr float kStopReach = 12;
// The message in checkTrafficPaths spells this number out as "two", so the pair must change
// together.
constexpr int kTrafficPaths = 2;

bool isStopTag(std::string_view tag) {
  return std::find(kStopTags.begin(), kStopTags.end(), tag) != kStopTags.end();
}

// Depth first, the root included and each parent before its children, so later "first match"
// searches follow tree order.
void collect(const SceneObject& o, std::vector<const SceneObject*>& out) {
  out.push_back(&o);
  for (const SceneObject* c : o.children()) collect(*c, out);
}

// An object is inside itself, so a level's root belongs to its own level.
bool inside(const SceneObject& o, const SceneObject& outer) {
  for (const SceneObject* at = &o; at; at = at->parent())
    if (at == &outer) return true;
  return false;
}

// One inactive ancestor is enough to make the object inactive.
bool activeAtLoad(const SceneObject& o) {
  for (const SceneObject* at = &o; at; at = at->parent())
    if (!at->activeSelf()) return false;
  return true;
}

// Counts direct children only: a WaypointPath on the object itself or on a grandchild adds
// nothing.
bool trafficPaths(const SceneObject& o) {
  int paths = 0;
  for (const SceneObject* c : o.children())
    if (c->tryPart<WaypointPath>()) ++paths;
  return paths >= kTrafficPaths;
}

// Height is ignored: points 3 apart in x, 4 in z and 50 in y are 5 apart.
float groundDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Points into the scene and owns none of it, so it must not outlive the scene. The number counts
// from 1, and `stops` is the tagged subset of `objects`.
struct Level {
  int number;
  const SceneObject& tree;
  std::vector<const SceneObject*> objects;
  std::vector<const SceneObject*> stops;
};

void checkStops(const Level& l, std::vector<std::string>& out) {
  auto has = [&](std::string_view tag) {
    return std::any_of(l.stops.begin(), l.stops.end(), [&](const SceneObject* s) { return s->tag() == tag; });
  };
  const std::string where = l.tree.path() + ": level " + std::to_string(l.number);
  if (!has("Pickup")) out.push_back(where + " needs a stop tagged \"Pickup\"");
  if (plan::secondGroupSize(l.number) > 0 && !has("Pick_2"))
    out.push_back(where + " has a second group of passengers and needs a stop tagged \"Pick_2\"");
  if (plan::thirdGroupSize(l.number) > 0 && !has("Pick_3"))
    out.push_back(where + " has a third group of passengers and needs a stop tagged \"Pick_3\"");
  if (!has("Final") && !has("FinalDrop"))
    out.push_back(where + " needs a stop tagged \"Final\" or \"FinalDrop\" to end it");
  if (has("Drop_2") && plan::passengerCount(l.number) < 4)
    out.push_back(where + " has " + std::to_string(plan::passengerCount(l.number)) +
                  " passengers; its \"Drop_2\" would bring out passengers 3 and 4");
  for (const SceneObject* s : l.stops)
    if (!s->tryPart<TriggerVolume>()) out.push_back(s->path() + ": a stop must carry the TriggerVolume the bus enters");
}

// Looks at the first object in tree order with each tag; further objects with the same tag are not
// examined.
void checkPassengers(const Level& l, std::vector<std::string>& out) {
  const int count = plan::passengerCount(l.number);
  for (int i = 0; i < count; ++i) {
    const std::string tag = "Passenger_" + std::to_string(i + 1);
    auto found = std::find_if(l.objects.begin(), l.objects.end(), [&](const SceneObject* o) { return o->tag() == tag; });
    if (found == l.objects.end()) {
      out.push_back(l.tree.path() + ": level " + std::to_string(l.number) + " has " + std::to_string(count) +
                    " passengers and needs one tagged \"" + tag + "\"");
      // There is no object to test for this number, and the iterator must not be dereferenced.
      continue;
    }
    const SceneObject& p = **found;
    // The name table counts from 0, so Passenger_1 is held against entry 0. It needs an entry for
    // every passenger the plan can give.
    if (p.name() != kPassengerNames[i].name)
      out.push_back(p.path() + ": passenger " + std::to_string(i + 1) + " must be named \"" +
                    std::string(kPassengerNames[i].name) + "\", as the seat table has it");
    if (!p.tryPart<AnimController>() || !p.tryPart<PathMover>())
      out.push_back(p.path() + ": a passenger must carry an AnimController and a PathMover");
  }
}

// One container is enough. Inside the level's tree it may be inactive, but one outside must be
// active along with all its parents.
void checkTrafficPaths(const Level& l, const std::vector<const SceneObject*>& outsideLevels,
                       std::vector<std::string>& out) {
  for (const SceneObject* o : l.objects)
    if (o->tag() == "PathManager" && trafficPaths(*o)) return;
  for (const SceneObject* o : outsideLevels)
    if (o->tag() == "PathManager" && activeAtLoad(*o) && trafficPaths(*o)) return;
  out.push_back(l.tree.path() + ": level " + std::to_string(l.number) +
                " needs an object tagged \"PathManager\" with at least two children carrying a WaypointPath, in its "
                "tree or outside every level");
}

void checkRouteAndMarkers(const Level& l, std::vector<std::string>& out) {
  for (const SceneObject* s : l.stops)
    if (!s->tryPart<GuideMarker>()) out.push_back(s->path() + ": a stop must carry a GuideMarker for the guidance");
  const AutopilotRoute* route = nullptr;
  const WaypointPath* path = nullptr;
  // The first AutopilotRoute in tree order decides, and its WaypointPath must sit on the same
  // object; later routes are not tried.
  for (const SceneObject* o : l.objects)
    if (auto* r = o->tryPart<AutopilotRoute>()) {
      route = r;
      path = o->tryPart<WaypointPath>();
      break;
    }
  // Without both parts no distance can be measured, so this gives one line for the level instead
  // of one per stop.
  if (!route || !path) {
    out.push_back(l.tree.path() + ": level " + std::to_string(l.number) +
                  " needs an AutopilotRoute with its WaypointPath, for the autopilot that follows the active route");
    return;
  }
  for (const SceneObject* s : l.stops) {
    bool reached = false;
    // A route's stops are waypoint indices. On a path of 5 waypoints, -1 and 5 are skipped; a
    // distance of exactly 12 still counts as reached.
    for (int32_t k : route->stops)
      if (k >= 0 && k < path->count() && groundDistance(path->waypoint(k), s->position()) <= kStopReach) reached = true;
    if (!reached)
      out.push_back(s->path() + ": no stop of the level's AutopilotRoute comes within " +
                    std::to_string(int(kStopReach)) + " m of it, so the autopilot would not slow for it");
  }
}

}  // namespace

std::vector<std::string> busLevelProblems(const Scene& scene) {
  std::vector<std::string> out;
  const GamePlayManager* manager = nullptr;
  // The assignment in the condition leaves `manager` null when the loop runs out without finding
  // one.
  for (const SceneObject* o : scene.objectsInOrder())
    if ((manager = o->tryPart<GamePlayManager>())) break;
  if (!manager) return out;

  // The shipped convention: the buses' autopilots (off for the player) follow the level shown.
  bool followsRoutes = false;
  // Empty bus slots are passed over, and a single following autopilot turns the route checks on
  // for all levels.
  for (const ObjectRef& bus : manager->buses)
    if (const Autopilot* a = bus ? bus->tryPart<Autopilot>() : nullptr) followsRoutes |= a->followActiveRoute;

  // Tested against every level tree, built or not, so a container inside an unbuilt level is not
  // taken for a shared one.
  std::vector<const SceneObject*> outsideLevels;
  for (const SceneObject* o : scene.objectsInOrder()) {
    bool inLevel = false;
    for (const ObjectRef& tree : manager->levels) inLevel |= tree && inside(*o, *tree);
    if (!inLevel) outsideLevels.push_back(o);
  }
  for (int i = 0; i < manager->levels.size(); ++i) {
    const SceneObject* tree = manager->levels[i].get();
    // An empty slot is skipped but keeps its number: the tree at index 2 is level 3 even if index
    // 1 is empty.
    if (!tree) continue;
    Level l{i + 1, *tree, {}, {}};
    collect(*tree, l.objects);
    for (const SceneObject* o : l.objects)
      if (isStopTag(o->tag())) l.stops.push_back(o);
    if (l.stops.empty()) continue;  // a level not built yet
    checkStops(l, out);
    checkPassengers(l, out);
    checkTrafficPaths(l, outsideLevels, out);
    if (followsRoutes) checkRouteAndMarkers(l, out);
  }
  return out;
}

}  // namespace terminus
