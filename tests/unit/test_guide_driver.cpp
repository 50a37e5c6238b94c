// The guide driver on the real vehicle and the real guidance: it reads only the arrow, the
// distance, the banners and its own dashboard, so what it finishes a player can follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/guide_driver.h"
#include "engine/kits/guidance_kit.h"
#include "platform/autopilot_route.h"
#include "platform/guide_marker.h"
#include "platform/waypoint_path.h"
#include "test_vehicle_support.h"

namespace terminus::test {
namespace {

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Drive : VehicleScene {
  VehicleController* car = nullptr;
  GuideDriver driver;

  Drive(VehiclePreset preset, GuideDriver::Manner manner) : driver(manner) {
    ground({0, 0, 0}, {400, 2, 400});
    car = &vehicle(preset);
    car->object().setTag("Player");
  }
  SceneObject& marker(const char* name, Vec3 at, int order = 1) {
    SceneObject& m = building->create(name);
    m.setPosition(at);
    building->add<GuideMarker>(m).order = order;
    return m;
  }
  void wall(Vec3 centre, Vec3 size) {
    SceneObject& w = building->create("Wall");
    w.setPosition(centre);
    building->add<BoxCollider>(w).size = size;
  }
  void go() {
    start();
    GuideDriver::takeWheel(*car);
  }
  /// Frames with the guide at the wheel until `done` or `limit` game seconds.
  double driveUntil(const std::function<bool()>& done, double limit) {
    const GuidanceKit& guidance = *host.kit<GuidanceKit>();
    return runUntil([&] {
      driver.drive(guidance, *car, float(engine().clock().deltaTime()));
      return done();
    }, limit);
  }
  Vec3 at() const { return car->object().position(); }
};

// A wall across the straight line to the target, as a fence or a building would stand: the
// arrow points through it, the vehicle runs into it, and the driver must back off on the
// opposite lock and come round the end, as a person would.
TEST(GuideDriver, AgainstAWallItBacksOffTurningAndFindsItsWayRound) {
  struct Case {
    const char* what;
    VehiclePreset preset;
    GuideDriver::Manner manner;
    float wallWidth;
  };
  const Case cases[] = {
      {"a jeep", VehiclePreset::Jeep, GuideDriver::jeep(), 16},
      {"a bus", VehiclePreset::Bus, GuideDriver::bus(), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drive d(c.preset, c.manner);
    d.wall({0.5f, 2, 16}, {c.wallWidth, 4, 1});
    SceneObject& goal = d.marker("Goal", {0, 0, 45});
    d.go();
    const double took = d.driveUntil([&] { return flatDistance(d.at(), goal.position()) < 4; }, 120);
    EXPECT_LT(flatDistance(d.at(), goal.position()), 4) << "after " << took << " s, " << d.driver.doing();
    EXPECT_GE(d.driver.recoveries(), 1) << "it met the wall";
  }
}

// A stop at the end of a road with a bend: the bus follows the arrow round it, slows as
// the distance runs down and is in the stop's bay at a crawl; held there it stands.
TEST(GuideDriver, ABusFollowsTheRoadIntoTheStopAndStandsWhileHeld) {
  Drive d(VehiclePreset::Bus, GuideDriver::bus());
  SceneObject& route = d.building->create("Route");
  d.building->add<WaypointPath>(route).points = {{0, 0, 0}, {0, 0, 80}, {10, 0, 95}, {40, 0, 105}, {120, 0, 105}};
  d.building->add<AutopilotRoute>(route);
  SceneObject& stop = d.marker("Stop", {100, 0, 105});
  SceneObject& next = d.marker("Next", {0, 0, 150}, 2);  // far off the road, back the way it came
  d.go();
  float fastest = 0, widest = 0;
  const GuidanceKit& guidance = *d.host.kit<GuidanceKit>();
  d.driveUntil([&] {
    fastest = std::max(fastest, d.car->speedKmh());
    // How far off the road it strays, while it follows it.
    if (d.at().z > 5 && d.at().x < 95) {
      float off = d.at().z < 80 ? std::fabs(d.at().x) : (d.at().x > 40 ? std::fabs(d.at().z - 105) : 0);
      widest = std::max(widest, off);
    }
    return flatDistance(d.at(), stop.position()) < 1.5f;
  }, 90);
  EXPECT_LT(flatDistance(d.at(), stop.position()), 1.5f) << d.driver.doing();
  EXPECT_TRUE(guidance.alongRoute());
  EXPECT_GT(fastest, 30) << "it got going on the straight";
  EXPECT_LT(widest, 3) << "it kept to its side of the road";
  EXPECT_LT(d.car->speedKmh(), 9) << "into the bay at a crawl";

  // The stop holds the bus: it stands on the brake, and drives on when released.
  d.car->object().part<RigidBody>().setKinematic(true);
  d.driveUntil([] { return false; }, 2);
  EXPECT_EQ(d.driver.doing(), "waiting");
  EXPECT_EQ(d.car->input.brake, 1);
  stop.setActive(false);
  d.car->object().part<RigidBody>().setKinematic(false);
  d.driveUntil([&] { return flatDistance(d.at(), next.position()) < 60; }, 60);
  EXPECT_LT(flatDistance(d.at(), next.position()), 60) << "turned round and went on: " << d.driver.doing();
}

}  // namespace
}  // namespace terminus::test
