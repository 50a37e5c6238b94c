#include "platform/autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/autopilot_route.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace terminus {

namespace {

constexpr float kKmhPerMs = 3.6f;

// Distances and headings on the ground plane: a slope does not make a waypoint farther.
Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
float flatDistance(Vec3 a, Vec3 b) { return length(flat(a - b)); }

// Degrees between two headings on the ground plane (0 straight on, 180 turning back).
float turnDegrees(Vec3 in, Vec3 out) {
  Vec3 a = normalize(flat(in)), b = normalize(flat(out));
  if (length(a) < 0.5f || length(b) < 0.5f) return 0;
  return std::acos(std::clamp(dot(a, b), -1.0f, 1.0f)) * kRadToDeg;
}

VehicleInput standStill() {
  VehicleInput in;
  in.brake = 1;
  return in;
}

}  // namespace

std::string Autopilot::stateText() const {
  switch (state_) {
    case AutopilotState::Driving: return "driving";
    case AutopilotState::SlowingForStop: return "slowing for stop " + std::to_string(stopFor_);
    case AutopilotState::Held: return "held";
    case AutopilotState::Finished: return "finished";
  }
  return "driving";
}

int Autopilot::waypointCount() const { return path ? path->count() : 0; }

bool Autopilot::isStop(int i) const { return std::find(stops.begin(), stops.end(), i) != stops.end(); }

int Autopilot::wrap(int i) const {
  int n = waypointCount();
  return n > 0 ? ((i % n) + n) % n : 0;
}

void Autopilot::restart() {
  state_ = AutopilotState::Driving;
  next_ = 0;
  stopFor_ = -1;
}

bool Autopilot::takeActiveRoute() {
  if (route_ && route_->activeAndEnabled()) return true;
  route_ = nullptr;
  const Scene* scene = object().scene();
  if (!scene) return false;
  for (const SceneObject* o : scene->objectsInOrder()) {
    auto* route = o->tryPart<AutopilotRoute>();
    auto* way = o->tryPart<WaypointPath>();
    if (!route || !way || !route->activeAndEnabled()) continue;
    route_ = route;
    path = way;
    stops = route->stops;
    if (route->cruiseSpeed > 0) cruiseSpeed = route->cruiseSpeed;
    restart();
    return true;
  }
  return false;
}

VehicleInput Autopilot::drive(const AutopilotView& view, float dt) {
  (void)dt;
  if (followActiveRoute && !takeActiveRoute()) return standStill();
  if (state_ == AutopilotState::Finished) return standStill();
  int n = waypointCount();
  if (n == 0) {
    // Reported once: the finished state keeps this from running again.
    reportContentFault("the autopilot on '" + object().path() + "' has no path to drive");
    state_ = AutopilotState::Finished;
    next_ = 0;
    return standStill();
  }
  next_ = std::clamp(next_, 0, n - 1);
  if (view.held) {
    state_ = AutopilotState::Held;
    return {};
  }
  advance(view.position);
  if (state_ == AutopilotState::Finished) return standStill();

  int stop = -1;
  float target = targetSpeed(view, stop);
  state_ = stop >= 0 ? AutopilotState::SlowingForStop : AutopilotState::Driving;
  stopFor_ = stop;

  VehicleInput in;
  // Full throttle from 4 km/h under the target; a band of 1 km/h over it coasts before
  // the brakes come in, so the speed settles instead of chattering between the pedals.
  // The brakes are firm (full at 4 km/h over), so a planned slow-down lags by little.
  float error = target - view.speedKmh;
  if (error > 0) in.throttle = std::min(1.0f, error / 4.0f);
  else if (error < -1) in.brake = std::min(1.0f, (-error - 1.0f) / 3.0f);

  // Pure pursuit: the steering angle whose circle passes through a point ahead on the path.
  float speedMs = std::max(view.speedKmh, 0.0f) / kKmhPerMs;
  Vec3 aim = aimPoint(view.position, lookahead + 0.5f * speedMs);
  Vec3 to = flat(aim - view.position), fwd = flat(view.forward);
  float reach = length(to);
  if (reach > 0.01f && length(fwd) > 0.01f) {
    float alpha = std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z);
    float angle = std::atan2(2.0f * view.wheelbase * std::sin(alpha), reach) * kRadToDeg;
    if (view.maxSteerAngle > 0) in.steer = std::clamp(angle / view.maxSteerAngle, -1.0f, 1.0f);
  }
  return in;
}

void Autopilot::advance(Vec3 position) {
  int n = waypointCount();
  for (int guard = 0; guard < n; ++guard) {
    Vec3 w = waypoint(next_);
    float d = flatDistance(position, w);
    bool reached = d < reachRadius;
    // Also reached once the vehicle is beside or past it, so a wide line through a
    // corner does not send it back round for a waypoint it missed by a little.
    int prev = next_ > 0 ? next_ - 1 : (loop ? n - 1 : -1);
    if (!reached && prev >= 0 && d < 3 * reachRadius) {
      Vec3 leg = flat(w - waypoint(prev));
      reached = dot(flat(position - w), leg) > 0;
    }
    if (!reached) return;
    if (next_ + 1 < n) {
      ++next_;
    } else if (loop) {
      next_ = 0;
    } else {
      next_ = n;  // past the end: nothing left to drive toward
      state_ = AutopilotState::Finished;
      return;
    }
  }
}

float Autopilot::targetSpeed(const AutopilotView& view, int& limitingStop) const {
  int n = waypointCount();
  float cruise = std::max(cruiseSpeed, 0.0f);
  float decel = std::max(deceleration, 0.1f);
  float best = cruise;
  limitingStop = -1;

  // A stop just reached keeps its speed until the vehicle has left its circle.
  int prev = next_ > 0 ? next_ - 1 : (loop ? n - 1 : -1);
  if (prev >= 0 && isStop(prev) && flatDistance(view.position, waypoint(prev)) < reachRadius &&
      stopSpeed < best) {
    best = std::max(stopSpeed, 0.0f);
    limitingStop = prev;
  }

  // Plan ahead as far as stopping from cruising speed takes: the speed now that still
  // brakes to each waypoint's limit at `deceleration`.
  float cruiseMs = cruise / kKmhPerMs;
  float horizon = cruiseMs * cruiseMs / (2 * decel) + 2 * reachRadius;
  float along = flatDistance(view.position, waypoint(next_));
  for (int k = 0, j = next_; k < n && along <= horizon + reachRadius; ++k) {
    bool last = !loop && j == n - 1;
    float limit = cruise;
    float before = 0;  // metres short of the waypoint where the limit must already hold
    int back = j > 0 ? j - 1 : (loop ? n - 1 : -1);
    if (last) {
      limit = 0;
    } else if (back >= 0) {
      float t = std::clamp(turnDegrees(waypoint(j) - waypoint(back), waypoint(wrap(j + 1)) - waypoint(j)) / 90.0f, 0.0f, 1.0f);
      limit = cruise + (std::min(cornerSpeed, cruise) - cruise) * t;
    }
    bool stop = !last && isStop(j);
    if (stop && stopSpeed < limit) {
      limit = std::max(stopSpeed, 0.0f);
      before = reachRadius;
    }
    float d = std::max(along - before, 0.0f);
    float limitMs = limit / kKmhPerMs;
    float allowed = std::sqrt(limitMs * limitMs + 2 * decel * d) * kKmhPerMs;
    if (allowed < best) {
      best = allowed;
      limitingStop = stop ? j : -1;
    }
    if (last) break;
    int following = wrap(j + 1);
    along += flatDistance(waypoint(j), waypoint(following));
    j = following;
  }
  return best;
}

Vec3 Autopilot::aimPoint(Vec3 from, float distance) const {
  int n = waypointCount();
  Vec3 at = from;
  for (int k = 0, j = next_; k < n; ++k) {
    Vec3 w = waypoint(j);
    float leg = flatDistance(at, w);
    if (leg >= distance && leg > 0) return lerp(at, w, distance / leg);
    distance -= leg;
    at = w;
    if (!loop && j == n - 1) break;
    j = wrap(j + 1);
  }
  return at;
}

}  // namespace terminus
