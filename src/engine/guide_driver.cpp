#include "engine/guide_driver.h"

#include <algorithm>
#include <cmath>

#include "engine/kits/guidance_kit.h"
#include "platform/autopilot.h"
#include "platform/guide_marker.h"
#include "platform/scene_object.h"
#include "platform/vehicle_controller.h"

namespace terminus {

namespace {

constexpr float kKmhPerMs = 3.6f;
constexpr float kStuckKmh = 1.5f;     // standing, as far as a driver can tell
constexpr float kTurnRoundKmh = 8;    // slow enough to turn round on full lock
constexpr float kStopShortMetres = 2; // the distance shown when the bay is reached
constexpr float kThroughMetres = 5;   // this short of a gate it drives through, the course is held

}  // namespace

GuideDriver::Manner GuideDriver::bus() {
  return {.cruiseKmh = 42, .grip = 1.8f, .slowest = 10, .wheelbase = 6, .turnInLate = 1.4f, .stopsAtTargets = true};
}

GuideDriver::Manner GuideDriver::jeep() {
  return {.cruiseKmh = 36, .grip = 3.0f, .slowest = 14, .wheelbase = 2.7f, .stopsAtTargets = false,
          .reverseSeconds = 1.6f};
}

VehicleInput GuideDriver::decide(const GuideSight& sight, float dt) {
  VehicleInput in;
  if (!(dt > 0)) dt = 0;
  if (sight.held || (sight.arrival && manner_.stopsAtTargets)) {
    doing_ = "waiting";
    stuckFor_ = 0;
    backingFor_ = -1;
    in.brake = 1;
    return in;
  }
  if (!sight.hasTarget) {
    doing_ = "idle";
    stuckFor_ = 0;
    in.brake = 1;
    return in;
  }
  const float speed = sight.speedKmh;
  float bearing = std::clamp(sight.bearing, -180.0f, 180.0f);
  sinceStuck_ += dt;

  if (backingFor_ >= 0) {
    // Backing off whatever stopped it, the wheel the other way round.
    doing_ = "backing off";
    backingFor_ -= dt;
    if (backingFor_ < 0) stuckFor_ = 0, detourLeft_ = manner_.detourMetres;
    in.throttle = -0.8f;
    in.steer = backSteer_;
    return in;
  }
  float most = manner_.cruiseKmh;
  if (detourLeft_ > 0) {
    // Round the obstacle: the arrow held off to the side away from the way round.
    detourLeft_ -= std::fabs(speed) / kKmhPerMs * dt;
    // Wider on the second try at a side, and a little wider each time it changes sides.
    const int tries = std::max(streak_ - 1, 0);
    const float angle = std::min(manner_.detourDegrees + 25.0f * float(tries % 2) + 15.0f * float(tries / 2), 85.0f);
    bearing = std::clamp(bearing + detourSide_ * angle, -180.0f, 180.0f);
    most = manner_.detourKmh;
  }
  if (sight.wheelsOnGround == 0) {
    doing_ = "airborne";
    stuckFor_ = 0;
    return in;
  }

  // Through a checkpoint or a finish line the arrow swings round as the gate falls behind:
  // the course is held until the arrow names the next target.
  if (sight.label != label_) label_ = sight.label, throughLeft_ = 0;
  if (!manner_.stopsAtTargets && sight.distance < kThroughMetres) throughLeft_ = manner_.throughMetres;
  if (throughLeft_ > 0 && detourLeft_ <= 0) {
    throughLeft_ -= std::fabs(speed) / kKmhPerMs * dt;
    bearing = 0;
  }
  if (std::fabs(bearing) > manner_.turnBackDegrees && detourLeft_ <= 0) {
    // The arrow points behind: slow right down and turn round on full lock.
    doing_ = "turning round";
    in.steer = bearing > 0 ? 1.0f : -1.0f;
    if (speed > kTurnRoundKmh) in.brake = 1;
    else in.throttle = 0.5f;
  } else {
    // Pure pursuit of the arrow's point: the steering whose circle runs through it.
    const float alpha = bearing * kDegToRad;
    const float ahead = std::max(GuidanceKit::aimAhead(std::max(speed, 0.0f) / kKmhPerMs), 1.0f);
    const float reach = std::clamp(sight.distance, 1.0f, ahead);
    const float angle =
        std::atan2(2.0f * manner_.wheelbase * std::sin(alpha), reach * std::max(manner_.turnInLate, 1.0f)) * kRadToDeg;
    in.steer = std::clamp(angle / std::max(manner_.maxSteerDegrees, 1.0f), -1.0f, 1.0f);

    // The bend the arrow shows (curvature 2 sin(alpha) / reach), taken under `grip`.
    float want = most;
    const float bend = 2.0f * std::fabs(std::sin(alpha)) / reach;
    if (bend > 1e-4f) want = std::min(want, std::max(std::sqrt(manner_.grip / bend) * kKmhPerMs, manner_.slowest));
    doing_ = detourLeft_ > 0 ? "going round" : "driving";
    if (manner_.stopsAtTargets) {
      // Brake gently to a crawl by the time the distance runs out.
      const float left = std::max(sight.distance - kStopShortMetres, 0.0f);
      const float creep = manner_.creepKmh / kKmhPerMs;
      const float pull = std::sqrt(creep * creep + 2 * manner_.stopBraking * left) * kKmhPerMs;
      if (pull < want) want = pull, doing_ = "pulling in";
    }
    // Full throttle from 4 km/h under the speed it wants; the brakes from 1 km/h over.
    const float error = want - speed;
    if (error > 0) in.throttle = std::min(1.0f, error / 4.0f);
    else if (error < -1) in.brake = std::min(1.0f, (-error - 1.0f) / 4.0f);
  }

  // Pedal down and going nowhere: against a wall, a fence, a kerb it cannot climb.
  if (in.throttle > 0.3f && std::fabs(speed) < kStuckKmh) stuckFor_ += dt;
  else stuckFor_ = 0;
  if (stuckFor_ > manner_.stuckSeconds) {
    ++recoveries_;
    streak_ = sinceStuck_ < manner_.streakSeconds ? streak_ + 1 : 1;
    sinceStuck_ = 0;
    backingFor_ = manner_.reverseSeconds;
    // The way round: on the side the arrow leans to, the other side after two tries.
    if (streak_ == 1) detourSide_ = sight.bearing > 0 ? 1.0f : -1.0f;
    else if (streak_ % 2 == 1) detourSide_ = -detourSide_;
    // Backing with the wheel turned away from the way round swings the nose toward it.
    backSteer_ = -detourSide_;
    detourLeft_ = 0;
    stuckFor_ = 0;
  }
  return in;
}

GuideSight GuideDriver::look(const GuidanceKit& guidance, const VehicleController& vehicle) {
  GuideSight s;
  s.hasTarget = guidance.target() != nullptr;
  if (const GuideMarker* target = guidance.target())
    s.label = target->label.empty() ? target->object().name() : target->label;
  s.bearing = guidance.bearing();
  s.distance = guidance.distance();
  s.arrival = guidance.banner() == GuidanceKit::Banner::Arrival;
  s.held = vehicle.held();
  s.speedKmh = vehicle.speedKmh();
  s.wheelsOnGround = vehicle.wheelsOnGround();
  return s;
}

void GuideDriver::takeWheel(VehicleController& vehicle) {
  vehicle.playerControlled = false;
  if (Autopilot* autopilot = vehicle.object().tryPart<Autopilot>()) autopilot->setEnabled(false);
  vehicle.input = {};
}

void GuideDriver::drive(const GuidanceKit& guidance, VehicleController& vehicle, float dt) {
  vehicle.input = decide(look(guidance, vehicle), dt);
}

}  // namespace terminus
