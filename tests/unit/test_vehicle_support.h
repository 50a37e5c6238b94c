#pragma once
// Vehicle tests run the real thing: a Host with every kit, the physics bridge's world,
// RigidBody and BoxCollider parts, and the vehicle kit inside each fixed step.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/frame_loop.h"
#include "engine/host.h"
#include "platform/box_collider.h"
#include "platform/rigid_body.h"
#include "platform/vehicle_controller.h"

namespace terminus::test {

/// Chassis box of each preset, metres (full extents).
inline Vec3 chassisSize(VehiclePreset p) { return p == VehiclePreset::Bus ? Vec3{2.5f, 2.6f, 11} : Vec3{1.8f, 1.2f, 4.2f}; }

struct VehicleScene {
  Host host;
  std::unique_ptr<Scene> building = host.engine().newScene("vehicles", 0);

  Engine& engine() { return host.engine(); }
  Scene& scene() { return building ? *building : *engine().scene(); }

  /// A ground slab whose top face passes through `top`, tilted `slopeDeg` about X so
  /// that it rises toward +Z.
  SceneObject& ground(Vec3 top, Vec3 size, float slopeDeg = 0) {
    SceneObject& g = building->create("Ground");
    Quat tilt = Quat::axisAngle(Vec3::right(), -slopeDeg);
    g.setPose(top + tilt * Vec3{0, -size.y / 2, 0}, tilt);
    auto& box = building->add<BoxCollider>(g);
    box.size = size;
    box.layer = Layer::Ground;
    return g;
  }

  /// A vehicle of `preset` standing on its wheels with the ground at `ground` (its
  /// wheels' lowest point there), turned by `turn`. With `wheelObjects`, its wheels are
  /// child objects named FrontLeft, FrontRight, RearLeft, RearRight.
  VehicleController& vehicle(VehiclePreset preset, Vec3 groundPoint = {}, Quat turn = {}, bool wheelObjects = false,
                             const std::string& name = "Vehicle") {
    SceneObject& v = building->create(name);
    VehicleController& c = preset == VehiclePreset::Jeep ? static_cast<VehicleController&>(building->add<JeepController>(v))
                                                         : building->add<VehicleController>(v);
    float lowest = 0;
    for (Vec3 w : c.wheelPositions) lowest = std::min(lowest, w.y - c.wheelRadius);
    v.setPose(groundPoint + turn * Vec3{0, -lowest + 0.02f, 0}, turn);
    building->add<RigidBody>(v).mass = presetMass(preset);
    auto& box = building->add<BoxCollider>(v);
    box.size = chassisSize(preset);
    box.layer = Layer::Vehicle;
    if (wheelObjects) {
      const char* names[] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
      Array<ObjectRef> wheels;
      for (int i = 0; i < c.wheelPositions.size(); ++i) {
        SceneObject& w = building->create(names[i % 4], &v);
        w.setLocalPosition(c.wheelPositions[i]);
        wheels.push_back(&w);
      }
      c.wheels = wheels;
    }
    return c;
  }

  void start() { engine().startScene(std::move(building)); }
  double now() { return engine().clock().time(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(kFixedFrameSeconds);
  }
  void seconds(double s) { frames(int(std::lround(s * 60))); }
  /// Frames until `done` holds or `limit` game seconds pass; the seconds it took.
  double runUntil(const std::function<bool()>& done, double limit) {
    double t0 = now();
    while (now() - t0 < limit && !done()) frames(1);
    return now() - t0;
  }
};

/// Degrees between an object's up and the world's.
inline float tiltDegrees(const SceneObject& o) { return std::acos(std::clamp(o.up().y, -1.0f, 1.0f)) * kRadToDeg; }

}  // namespace terminus::test
