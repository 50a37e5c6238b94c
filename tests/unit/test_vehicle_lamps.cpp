// Signal lamps: a driven vehicle's brake, reversing and indicator lamps follow what is in
// effect; a vehicle on a path signals its path's turns ahead and brakes when it stands.
#include <gtest/gtest.h>

#include "platform/path_mover.h"
#include "platform/renderer.h"
#include "platform/vehicle_lamps.h"
#include "platform/waypoint_path.h"
#include "test_kits_fixture.h"
#include "test_vehicle_support.h"

namespace terminus::test {
namespace {

/// Lamps named by what they are, one renderer each, on `vehicle`.
template <class Fixture>
VehicleLamps& lamps(Fixture& f, SceneObject& vehicle, Renderer* (&lamp)[4]) {
  auto& l = f.building->template add<VehicleLamps>(vehicle);
  const char* names[] = {"Brake", "Reverse", "Left", "Right"};
  for (int i = 0; i < 4; ++i) {
    SceneObject& o = f.building->create(names[i], &vehicle);
    lamp[i] = &f.building->template add<Renderer>(o);
  }
  l.brakeLights = {lamp[0]};
  l.reverseLights = {lamp[1]};
  l.leftIndicators = {lamp[2]};
  l.rightIndicators = {lamp[3]};
  return l;
}

std::string lit(Renderer* (&lamp)[4]) {
  std::string s;
  const char* names[] = {"brake", "reverse", "left", "right"};
  for (int i = 0; i < 4; ++i)
    if (lamp[i]->glow) s += std::string(s.empty() ? "" : " ") + names[i];
  return s;
}

TEST(VehicleLamps, ADrivenBusLightsWhatTheDriverDoes) {
  VehicleScene s;
  s.ground({}, {200, 2, 2000});
  VehicleController& bus = s.vehicle(VehiclePreset::Bus, {0, 0, -800});
  Renderer* lamp[4];
  lamps(s, bus.object(), lamp);
  s.start();
  s.seconds(0.5);

  bus.input = {1, 0, 0, false};
  s.seconds(2);
  EXPECT_EQ(lit(lamp), "") << "driving on";
  bus.input = {0, 1, 0, false};
  s.frames(3);
  EXPECT_EQ(lit(lamp), "brake");
  bus.input = {};
  s.runUntil([&] { return std::fabs(bus.speedKmh()) < 0.5f; }, 30);
  bus.input = {-1, 0, 0, false};
  s.seconds(1.5);
  EXPECT_EQ(lit(lamp), "reverse") << bus.speedKmh() << " km/h";

  // Steering right: the right indicator blinks, on and off within a second; the left stays dark.
  bus.input = {0.3f, 0, 1, false};
  s.seconds(0.5);
  int on = 0, off = 0;
  for (int i = 0; i < 60; ++i) {
    s.frames(1);
    (lamp[3]->glow ? on : off)++;
    EXPECT_FALSE(lamp[2]->glow);
  }
  EXPECT_GT(on, 10);
  EXPECT_GT(off, 10);
  bus.input = {0.3f, 0, -1, false};
  s.seconds(1);
  EXPECT_FALSE(lamp[3]->glow) << "the right indicator stops when the wheels turn left";
}

TEST(VehicleLamps, TrafficSignalsTheTurnAheadAndBrakesWhenItStands) {
  KitFixture f;
  SceneObject& car = f.object("Car");
  auto& mover = f.add<PathMover>(car);
  // North 60 m, then a right turn east (+x is to the right of +z).
  SceneObject& p = f.object("Path");
  for (Vec3 wp : {Vec3{0, 0, 0}, Vec3{0, 0, 60}, Vec3{60, 0, 60}}) f.object("wp", wp, &p);
  mover.path = &f.add<WaypointPath>(p);
  mover.speed = 10;
  mover.approach = MoverApproach::Place;
  Renderer* lamp[4];
  VehicleLamps& l = lamps(f, car, lamp);
  f.start();
  mover.start();

  f.seconds(1);  // 10 m along: the turn is 50 m off
  EXPECT_EQ(l.signalling(), 0);
  EXPECT_FALSE(lamp[0]->glow);
  f.seconds(3);  // 40 m: 20 m before the corner
  EXPECT_EQ(l.signalling(), 1);
  mover.speed = 0;
  f.frames(2);
  EXPECT_TRUE(lamp[0]->glow) << "standing on its brakes";
  EXPECT_FALSE(lamp[1]->glow);
  mover.speed = 10;
  f.seconds(3);  // round the corner, 10 m east: straight on to the end
  EXPECT_EQ(l.signalling(), 0);
  EXPECT_FALSE(lamp[0]->glow);
}

}  // namespace
}  // namespace terminus::test
