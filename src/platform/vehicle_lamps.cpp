#include "platform/vehicle_lamps.h"

#include <cmath>

#include "platform/path_mover.h"
#include "platform/renderer.h"
#include "platform/scene_object.h"
#include "platform/vehicle_controller.h"
#include "platform/waypoint_path.h"

namespace terminus {

namespace {
constexpr float kStandingSpeed = 0.5f;  // m/s: below it a vehicle on a path stands on its brakes
constexpr float kReversingKmh = -1.0f;  // rolling backward faster than this lights the reversing lights
constexpr float kBrakingPedal = 0.05f;  // brake in effect above this lights the brake lights
}  // namespace

void VehicleLamps::light(Array<PartRef<Renderer>>& lamps, bool on) {
  for (auto& r : lamps)
    if (r) r->glow = on;
}

void VehicleLamps::readController() {
  const VehicleController& c = *object().tryPart<VehicleController>();
  if (c.held()) {
    braking_ = reversing_ = false;
    signal_ = 0;
    return;
  }
  braking_ = c.brakeInEffect() > kBrakingPedal;
  reversing_ = c.throttleInEffect() < 0 || c.speedKmh() < kReversingKmh;
  float steer = c.steerInEffect();
  signal_ = steer > signalSteer ? 1 : steer < -signalSteer ? -1 : 0;
}

void VehicleLamps::readMover(double seconds) {
  const PathMover& m = *object().tryPart<PathMover>();
  const float speed = m.enabled() ? m.speed : 0;
  // Slowing by more than 1 m/s each second counts as braking.
  bool slowing = lastSpeed_ >= 0 && seconds > 0 && (lastSpeed_ - speed) / float(seconds) > 1.0f;
  braking_ = speed < kStandingSpeed || slowing || !m.running();
  lastSpeed_ = speed;
  reversing_ = false;
  signal_ = 0;
  const WaypointPath* path = m.runPath();
  if (!path || !m.running() || m.approaching()) return;
  const bool closed = m.atEnd == MoverEnd::Loop;
  const float total = path->length(closed);
  float at = m.distanceAlong() + signalAhead;
  if (!closed && at > total) return;  // the path ends before: it stops, it does not turn
  // The way the path runs there, in the direction of travel.
  const float step = m.reverse ? -1.0f : 1.0f;
  const float there = m.reverse ? total - at : at;
  Vec3 ahead = path->pointAt(there + step, closed) - path->pointAt(there, closed);
  Vec3 forward = object().rotation() * Vec3::forward();
  // +x is right of +z: a positive bearing turns right.
  float bearing = std::atan2(forward.z * ahead.x - forward.x * ahead.z, forward.x * ahead.x + forward.z * ahead.z);
  float limit = signalTurn * kDegToRad;
  signal_ = bearing > limit ? 1 : bearing < -limit ? -1 : 0;
}

void VehicleLamps::update(double seconds) {
  if (object().tryPart<VehicleController>()) {
    readController();
  } else if (object().tryPart<PathMover>()) {
    readMover(seconds);
  } else {
    braking_ = reversing_ = false;
    signal_ = 0;
  }
  blink_ = signal_ == 0 ? 0 : blink_ + seconds;
  const bool flashOn = signal_ != 0 && std::fmod(blink_ * double(blinkRate), 1.0) < 0.5;
  light(brakeLights, braking_);
  light(reverseLights, reversing_);
  light(leftIndicators, signal_ < 0 && flashOn);
  light(rightIndicators, signal_ > 0 && flashOn);
}

}  // namespace terminus
