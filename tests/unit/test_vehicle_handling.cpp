// Handling of the bus and jeep presets, measured headless through the engine's fixed step
// on flat ground and a 20 degree slope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine_test_support.h"
#include "platform/vehicle_controller.h"
#include "test_vehicle_world.h"

namespace terminus::test {
namespace {

struct Body {
  float mass;
  Vec3 half;
};
Body bodyOf(VehiclePreset p) {
  return p == VehiclePreset::Bus ? Body{presetMass(p), {1.25f, 1.3f, 5.5f}} : Body{presetMass(p), {0.9f, 0.6f, 2.1f}};
}

struct Drive : OwnVehicleFixture {
  SceneObject* car = nullptr;
  VehicleController* controller = nullptr;

  explicit Drive(VehiclePreset preset, float slopeDeg = 0) {
    car = &object("Vehicle");
    controller = preset == VehiclePreset::Jeep ? &add<JeepController>(*car) : &add<VehicleController>(*car);
    float lowest = 0;
    for (Vec3 w : controller->wheelPositions) lowest = std::min(lowest, w.y - controller->wheelRadius);
    Quat tilt = Quat::axisAngle(Vec3::right(), -slopeDeg);
    // The ground's top face passes through the origin, tilted to rise toward +Z.
    physics.addGround(tilt * Vec3{0, -1, 0}, {60, 1, 4000}, slopeDeg);
    car->setPose(tilt * Vec3{0, -lowest + 0.05f, slopeDeg > 0 ? -40.0f : -3500.0f}, tilt);
    Body b = bodyOf(preset);
    physics.addChassis(*car, b.mass, b.half);
    start();
  }
  float speed() const { return controller->speedKmh(); }
  /// Frames until `until` holds or `limit` seconds pass; seconds taken.
  double runUntil(const std::function<bool()>& until, double limit) {
    double t0 = engine().clock().time();
    while (engine().clock().time() - t0 < limit && !until()) frames(1);
    return engine().clock().time() - t0;
  }
};

TEST(VehicleTuning, Explore) {
  for (VehiclePreset p : {VehiclePreset::Bus, VehiclePreset::Jeep}) {
    const char* name = p == VehiclePreset::Bus ? "bus" : "jeep";
    {
      Drive d(p);
      d.frames(60);
      std::printf("%s settle y=%.3f wheels=%d\n", name, d.car->position().y, d.controller->wheelsOnGround());
      d.controller->input.throttle = 1;
      double t50 = d.runUntil([&] { return d.speed() >= 50; }, 60);
      d.runUntil([] { return false; }, 60);
      std::printf("%s 0-50 %.2f s, top after 60 s more %.1f\n", name, t50, d.speed());
    }
    {
      Drive d(p);
      d.frames(30);
      d.controller->input.throttle = 1;
      d.runUntil([&] { return d.speed() >= 50; }, 60);
      d.controller->input = {};
      d.controller->input.brake = 1;
      Vec3 from = d.car->position();
      double t = d.runUntil([&] { return d.speed() < 0.5f; }, 30);
      std::printf("%s stop from 50: %.1f m in %.2f s\n", name, distance(from, d.car->position()), t);
    }
    {
      Drive d(p);
      d.frames(30);
      d.controller->input.throttle = 1;
      d.runUntil([&] { return d.speed() >= 40; }, 60);
      d.controller->input.steer = 1;
      float worst = 0, minSpeed = 99;
      d.runUntil([&] {
        d.controller->input.throttle = d.speed() < 40 ? 1.0f : 0.0f;
        worst = std::max(worst, std::acos(std::clamp(d.car->up().y, -1.0f, 1.0f)) * kRadToDeg);
        minSpeed = std::min(minSpeed, d.speed());
        return false;
      }, 8);
      std::printf("%s full lock at 40: worst tilt %.1f deg, min speed %.1f, wheels %d\n", name, worst, minSpeed,
                  d.controller->wheelsOnGround());
    }
    {
      Drive d(p, 20);
      d.frames(30);
      Vec3 from = d.car->position();
      d.controller->input.throttle = 1;
      d.runUntil([] { return false; }, 6);
      std::printf("%s on 20 deg: climbed %.1f m in 6 s, speed %.1f\n", name, d.car->position().y - from.y, d.speed());
    }
  }
}

}  // namespace
}  // namespace terminus::test
