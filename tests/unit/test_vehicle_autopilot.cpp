// The autopilot on the real controller: following a path to its end, slowing for marked
// stops, waiting while held and driving on after release.
#include <gtest/gtest.h>

#include <vector>

#include "platform/registry.h"
#include "platform/autopilot.h"
#include "platform/autopilot_route.h"
#include "platform/waypoint_path.h"
#include "test_vehicle_support.h"

namespace terminus::test {
namespace {

// Height is left out, so a vehicle whose origin rides above the waypoints is measured by its
// distance over the ground alone.
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A bus at the origin facing +Z, and a route with a right turn.
struct Route : VehicleScene {
  // These three are plain pointers to parts the scene holds; the constructor fills them in and the
  // struct does not delete them.
  VehicleController* bus = nullptr;
  Autopilot* pilot = nullptr;
  WaypointPath* path = nullptr;
  // The route runs straight along +Z to index 2, cuts 45 degrees to the right to index 3, then
  // runs along +Z again at x = 50. Stops and nextWaypoint() use these indices, 0 to 4.
  std::vector<Vec3> points{{0, 0, 20}, {0, 0, 90}, {0, 0, 150}, {50, 0, 200}, {50, 0, 300}};

  // The scene is fully built, path and stops included, before start() runs. The stops are waypoint
  // indices, not positions.
  explicit Route(std::vector<int32_t> stops = {}) {
    ground({0, 0, 100}, {600, 2, 800});
    bus = &vehicle(VehiclePreset::Bus);
    SceneObject& route = building->create("Route");
    path = &building->add<WaypointPath>(route);
    // The waypoints reach the path purely as children of the Route object, so creating them in
    // index order is what ties P0 to P4 to the entries of points.
    for (size_t i = 0; i < points.size(); ++i) building->create("P" + std::to_string(i), &route).setPosition(points[i]);
    pilot = &building->add<Autopilot>(bus->object());
    pilot->path = path;
    for (int32_t s : stops) pilot->stops.push_back(s);
    start();
  }
  SceneObject& car() { return bus->object(); }
};

TEST(VehicleAutopilot, DrivesThePathToItsEndAndStandsThere) {
  Route r;
  std::vector<int> seen;
  double t = r.runUntil([&] {
    // The predicate runs again and again during the drive, so it records nextWaypoint() only when
    // it changes. The list ends in 5, one past the last waypoint, which is the value once the
    // route is done.
    if (seen.empty() || seen.back() != r.pilot->nextWaypoint()) seen.push_back(r.pilot->nextWaypoint());
    return r.pilot->state() == AutopilotState::Finished;
  }, 120);
  ASSERT_EQ(r.pilot->state(), AutopilotState::Finished) << "after " << t << " s, next waypoint " << r.pilot->nextWaypoint();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "waypoints reached in order, none skipped";
  // The pilot may report Finished while the bus is still rolling, so the bus gets three seconds to
  // come to rest before speed and place are checked.
  r.seconds(3);
  EXPECT_LT(std::fabs(r.bus->speedKmh()), 0.5f);
  // A waypoint counts as reached from reachRadius away; the extra 2 m leave room for where the bus
  // comes to rest.
  EXPECT_LT(flatDistance(r.car().position(), r.points.back()), r.pilot->reachRadius + 2);
  EXPECT_EQ(r.pilot->stateText(), "finished");
  EXPECT_EQ(r.bus->source(), VehicleInputSource::Autopilot);
}

TEST(VehicleAutopilot, SlowsBelow10KmhAtEachMarkedStopAndDrivesOn) {
  Route r({1, 3});
  // Holds the nearest approach to one stop and the speed at that moment. The huge starting
  // distance makes the first sample count as nearer.
  struct Pass {
    float closest = 1e9f;
    float speedThere = 0;
    bool announced = false;
  };
  Pass pass[2];
  const int stops[2] = {1, 3};
  float fastestAfter = 0;
  r.runUntil([&] {
    for (int i = 0; i < 2; ++i) {
      float d = flatDistance(r.car().position(), r.points[size_t(stops[i])]);
      // The speed is overwritten whenever the bus gets nearer, so what remains at the end is the
      // speed at the closest point, not the lowest speed of the drive.
      if (d < pass[i].closest) {
        pass[i].closest = d;
        pass[i].speedThere = r.bus->speedKmh();
      }
      if (r.pilot->stateText() == "slowing for stop " + std::to_string(stops[i])) pass[i].announced = true;
    }
    // While waypoint 2 is next, the bus is on the 60 m between z = 90 and z = 150, past the first
    // stop and not yet at the bend. That is the stretch where it should speed up again.
    if (r.pilot->nextWaypoint() == 2) fastestAfter = std::max(fastestAfter, r.bus->speedKmh());
    return r.pilot->state() == AutopilotState::Finished;
  }, 150);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("stop at waypoint " + std::to_string(stops[i]));
    EXPECT_LT(pass[i].closest, r.pilot->reachRadius);
    EXPECT_LT(pass[i].speedThere, 10);
    EXPECT_GT(pass[i].speedThere, 1) << "it passes the stop, it does not stand there";
    EXPECT_TRUE(pass[i].announced);
  }
  EXPECT_GT(fastestAfter, 25) << "it picks up speed again after the stop";
}

TEST(VehicleAutopilot, WaitsWhileHeldAndDrivesOnWithinASecondOfRelease) {
  Route r;
  // The hold begins at more than 25 km/h, so there is real motion that has to be dropped.
  r.runUntil([&] { return r.bus->speedKmh() > 25; }, 30);
  RigidBody& body = r.car().part<RigidBody>();
  body.setKinematic(true);
  // The hold takes effect within these frames. The pose is sampled after them, so earlier movement
  // does not count against the 0.01 m limit.
  r.frames(2);
  EXPECT_EQ(r.pilot->stateText(), "held");
  Vec3 heldAt = r.car().position();
  int next = r.pilot->nextWaypoint();
  r.seconds(4);
  EXPECT_LT(distance(r.car().position(), heldAt), 0.01f);
  EXPECT_EQ(r.pilot->nextWaypoint(), next);
  body.setKinematic(false);
  // The search may last 3 s although the limit checked is 1 s, so a late start is reported with
  // its measured time.
  double t = r.runUntil([&] { return r.bus->speedKmh() > 2; }, 3);
  EXPECT_LT(t, 1.0);
  EXPECT_EQ(r.pilot->stateText(), "driving");
  EXPECT_TRUE(r.runUntil([&] { return r.pilot->state() == AutopilotState::Finished; }, 120) < 120);
}

TEST(VehicleAutopilot, TheSameRouteDrivesTheSameBitForBit) {
  // Each call builds a new scene with its own engine, and the results are compared without
  // tolerance. Anything that depended on wall-clock time or on state left by the first run would
  // show up here. The marked stop brings braking into the compared drive.
  auto drive = [] {
    Route r({1});
    r.seconds(25);
    return std::make_pair(r.car().position(), r.car().rotation());
  };
  auto a = drive(), b = drive();
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
}

TEST(VehicleAutopilot, PlaytestsReadStateAndNextWaypoint) {
  Route r({1});
  r.runUntil([&] { return r.pilot->state() == AutopilotState::SlowingForStop; }, 60);
  const KindInfo* kind = r.host.registry().find("Autopilot");
  ASSERT_NE(kind, nullptr);
  // std::get throws if the property yields another type, so these lines also pin the types: text
  // for the state, int64_t for the two waypoint numbers.
  EXPECT_EQ(std::get<std::string>(kind->property("state")->get(*r.pilot)), "slowing for stop 1");
  EXPECT_EQ(std::get<int64_t>(kind->property("nextWaypoint")->get(*r.pilot)), 1);
  EXPECT_EQ(std::get<int64_t>(kind->property("slowingForStop")->get(*r.pilot)), 1);
}

TEST(VehicleAutopilot, WithoutAPathItStandsAndReportsOnce) {
  VehicleScene s;
  s.ground({}, {50, 2, 50});
  VehicleController& c = s.vehicle(VehiclePreset::Jeep);
  Autopilot& pilot = s.building->add<Autopilot>(c.object());
  // The count is taken before start() so that a fault raised during start-up is included. Two
  // seconds of stepping may add just one, so the missing path must not be reported again on each
  // step.
  uint64_t faults = s.engine().faults().count();
  s.start();
  s.seconds(2);
  EXPECT_EQ(pilot.state(), AutopilotState::Finished);
  EXPECT_EQ(s.engine().faults().count(), faults + 1);
  EXPECT_LT(std::fabs(c.speedKmh()), 0.5f);
}

// A level's route lives in the level's own tree: the vehicle drives whichever level is shown.
TEST(VehicleAutopilot, FollowsTheActiveRouteAndTakesTheNextOneWhenItIsHidden) {
  VehicleScene s;
  s.ground({0, 0, 0}, {400, 2, 400});
  VehicleController& c = s.vehicle(VehiclePreset::Jeep);
  Autopilot& pilot = s.building->add<Autopilot>(c.object());
  // No path is assigned to the pilot in this test; it has to find the route through whichever
  // level is active.
  pilot.followActiveRoute = true;
  // Builds a hidden level holding a two-point route. For North, A lies at z = 60 and B at z = 120,
  // and the marked stop, index 1, is B.
  auto route = [&](const char* name, Vec3 to) -> SceneObject& {
    SceneObject& level = s.building->create(name);
    level.setActive(false);
    SceneObject& r = s.building->create("Route", &level);
    s.building->add<WaypointPath>(r);
    s.building->add<AutopilotRoute>(r).stops.push_back(1);
    s.building->create("A", &r).setPosition(to * 0.5f);
    s.building->create("B", &r).setPosition(to);
    return level;
  };
  SceneObject& north = route("North", {0, 0, 120});
  SceneObject& east = route("East", {120, 0, 0});
  uint64_t faults = s.engine().faults().count();
  s.start();

  s.seconds(2);  // no level shown: it stands, and nothing is wrong
  EXPECT_LT(std::fabs(c.speedKmh()), 0.5f);
  EXPECT_EQ(s.engine().faults().count(), faults);

  north.setActive(true);
  s.runUntil([&] { return pilot.state() == AutopilotState::Finished; }, 60);
  EXPECT_LT(flatDistance(c.object().position(), {0, 0, 120}), 6.0f);

  // The old level is hidden before the new one is shown, so two routes are not active at the same
  // time.
  north.setActive(false);
  east.setActive(true);
  s.seconds(1);
  EXPECT_NE(pilot.state(), AutopilotState::Finished);  // a new route starts from its first waypoint
  // The pilot's own stops list is not filled in this test, so stop 1 has to come from the
  // AutopilotRoute part.
  EXPECT_TRUE(pilot.isStop(1));
}

TEST(VehicleAutopilot, LoaderCheckRefusesStopsOffThePath) {
  Route r;
  const KindInfo* kind = r.host.registry().find("Autopilot");
  ASSERT_NE(kind, nullptr);
  EXPECT_FALSE(kind->validate(*r.pilot).has_value());
  // The path has waypoints 0 to 4, so 2 is valid and 5 is one past the end. The message must begin
  // with stops/1, which is the position of the bad entry in the list and not the waypoint number.
  r.pilot->stops.push_back(2);
  r.pilot->stops.push_back(5);
  auto problem = kind->validate(*r.pilot);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->rfind("stops/1", 0), 0u) << *problem;
}

}  // namespace
}  // namespace terminus::test
