#include "engine/kits/guidance_kit.h"

#include <cmath>
#include <utility>

#include "platform/autopilot_route.h"
#include "platform/guide_marker.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/waypoint_path.h"

namespace terminus {

namespace {

constexpr float kDegrees = 57.29577951f;

float groundDistance(Vec3 a, Vec3 b) { return std::hypot(b.x - a.x, b.z - a.z); }

// How far back from the player the search for the target on the route starts (a stop the
// front of the vehicle is level with). The player's place on the route is looked for near
// where it was the frame before (so a route that passes by itself keeps its order), unless
// another part of the route is this much nearer.
constexpr float kTargetBehind = 10;
constexpr float kPlaceBack = 25, kPlaceOn = 60, kPlaceJump = 5;

/// Degrees from `heading` to `to` on the ground plane, positive to the right (see the header).
float bearingTo(Vec3 to, Vec3 heading) {
  const float along = to.x * heading.x + to.z * heading.z;
  const float across = to.x * heading.z - to.z * heading.x;
  return (std::fabs(along) + std::fabs(across) > 1e-6f) ? std::atan2(across, along) * kDegrees : 0;
}

/// The nearest point to `p` on the ground plane of the leg from `a` to `b`: its fraction
/// of the leg and its distance.
std::pair<float, float> nearestOnLeg(Vec3 a, Vec3 b, Vec3 p) {
  const float dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
  float t = len2 > 1e-9f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return {t, std::hypot(a.x + dx * t - p.x, a.z + dz * t - p.z)};
}

}  // namespace

void GuidanceKit::sceneStarted(Scene& scene) {
  sceneEnding(scene);
  for (SceneObject* o : scene.objectsInOrder()) {
    if (o->tryPart<RigidBody>()) bodies_.push_back(o);
    auto* route = o->tryPart<AutopilotRoute>();
    auto* path = o->tryPart<WaypointPath>();
    if (route && path) routes_.push_back({route, path});
    for (auto& p : o->parts())
      if (auto* m = partAs<GuideMarker>(p.get())) markers_.push_back({m, m->activeAndEnabled()});
  }
}

void GuidanceKit::sceneEnding(Scene&) {
  markers_.clear();
  bodies_.clear();
  routes_.clear();
  route_ = nullptr;
  road_.clear();
  roadS_.clear();
  playerS_ = -1;
  aim_ = {};
  alongRoute_ = false;
  player_ = nullptr;
  playerBody_ = nullptr;
  target_ = heldAt_ = lastPassed_ = nullptr;
  distance_ = bearing_ = 0;
  now_ = 0;
  held_ = false;
  releasedAt_ = -1;
  banner_ = Banner::None;
  bannerText_.clear();
  bannerLabel_.clear();
  events_.clear();
  passedCount_ = 0;
}

std::vector<GuideEvent> GuidanceKit::takeEvents() { return std::exchange(events_, {}); }

std::string GuidanceKit::labelOf(const GuideMarker& m) const {
  return m.label.empty() ? m.object().name() : m.label;
}

void GuidanceKit::findPlayer() {
  SceneObject* found = nullptr;
  for (SceneObject* o : bodies_)
    if (o->activeInHierarchy() && o->tag() == "Player") {
      found = o;
      break;
    }
  if (found != player_) {
    // Another vehicle (the level shows the chosen bus): its holds are its own.
    player_ = found;
    playerBody_ = found ? found->tryPart<RigidBody>() : nullptr;
    // The vehicle left behind gets no Served event, and a new one that is already kinematic begins
    // its own hold this frame.
    held_ = false;
  }
}

void GuidanceKit::updateStops(double now) {
  // Markers hidden since the last frame: passed, unless the player is held there next.
  for (Tracked& t : markers_) {
    const bool active = t.marker->activeAndEnabled();
    if (t.wasActive && !active) {
      if (lastPassed_) {
        events_.push_back({GuideEvent::Kind::Passed, labelOf(*lastPassed_), 0});
        ++passedCount_;
      }
      lastPassed_ = t.marker;
      passedAt_ = now;
    }
    t.wasActive = active;
  }

  const bool held = playerBody_ && playerBody_->isKinematic();
  if (held && !held_) {
    heldSince_ = now;
    heldAt_ = nullptr;
    if (lastPassed_ && now - passedAt_ <= kPassedWindow) {
      heldAt_ = lastPassed_;
      lastPassed_ = nullptr;
    } else if (player_) {
      float best = kArrivalRadius;
      for (const Tracked& t : markers_)
        if (t.marker->activeAndEnabled()) {
          float d = groundDistance(player_->position(), t.marker->object().position());
          if (d <= best) best = d, heldAt_ = t.marker;
        }
    }
  } else if (!held && held_ && heldAt_) {
    events_.push_back({GuideEvent::Kind::Served, labelOf(*heldAt_), now - heldSince_});
    releasedAt_ = now;
  }
  held_ = held;
  if (lastPassed_ && now - passedAt_ > kPassedWindow) {
    events_.push_back({GuideEvent::Kind::Passed, labelOf(*lastPassed_), 0});
    ++passedCount_;
    lastPassed_ = nullptr;
  }

  banner_ = Banner::None;
  bannerText_.clear();
  bannerLabel_.clear();
  if (!heldAt_) return;
  if (held_ && !heldAt_->arrival.empty()) {
    banner_ = Banner::Arrival;
    bannerText_ = heldAt_->arrival;
  } else if (!held_ && releasedAt_ >= 0 && now - releasedAt_ < kDepartureSeconds && !heldAt_->departure.empty()) {
    banner_ = Banner::Departure;
    bannerText_ = heldAt_->departure;
  }
  if (banner_ != Banner::None) bannerLabel_ = labelOf(*heldAt_);
}

void GuidanceKit::frameUpdate(Scene&, const GameClock& clock) {
  now_ += clock.unscaledDeltaTime();
  findPlayer();
  updateStops(now_);

  target_ = nullptr;
  float nearest = 0;
  for (const Tracked& t : markers_) {
    GuideMarker* m = t.marker;
    if (!m->activeAndEnabled()) continue;
    float d = player_ ? groundDistance(player_->position(), m->object().position()) : 0;
    if (!target_ || m->order < target_->order || (m->order == target_->order && d < nearest)) {
      target_ = m;
      nearest = d;
    }
  }
  distance_ = bearing_ = 0;
  alongRoute_ = false;
  aim_ = {};
  findRoute();
  if (!target_ || !player_) return;
  aimAtTarget();
}

void GuidanceKit::findRoute() {
  const RouteSource* found = nullptr;
  for (const RouteSource& r : routes_)
    if (r.route->activeAndEnabled()) {
      found = &r;
      break;
    }
  if ((found ? found->route : nullptr) == route_) return;
  route_ = found ? found->route : nullptr;
  road_.clear();
  roadS_.clear();
  playerS_ = -1;
  if (!found) return;
  const int n = found->path->count();
  for (int i = 0; i < n; ++i) {
    const Vec3 p = found->path->waypoint(i);
    roadS_.push_back(road_.empty() ? 0 : roadS_.back() + groundDistance(road_.back(), p));
    road_.push_back(p);
  }
}

void GuidanceKit::aimAtTarget() {
  const Vec3 from = player_->position();
  const Vec3 goal = target_->object().position();
  // The straight line, unless the route leads there.
  aim_ = goal;
  distance_ = groundDistance(from, goal);

  const int legs = int(road_.size()) - 1;
  if (legs >= 1) {
    // The player's place on the route: near where it was, else anywhere on it.
    auto place = [&](float lo, float hi, float& off) {
      float bestS = -1;
      off = 0;
      for (int i = 0; i < legs; ++i) {
        if (roadS_[i + 1] < lo || roadS_[i] > hi) continue;
        auto [t, d] = nearestOnLeg(road_[i], road_[i + 1], from);
        if (bestS < 0 || d < off) bestS = roadS_[i] + t * (roadS_[i + 1] - roadS_[i]), off = d;
      }
      return bestS;
    };
    float off = 0, anywhereOff = 0;
    float s = playerS_ >= 0 ? place(playerS_ - kPlaceBack, playerS_ + kPlaceOn, off) : -1;
    const float anywhere = place(0, roadS_.back(), anywhereOff);
    if (s < 0 || anywhereOff < off - kPlaceJump) s = anywhere, off = anywhereOff;
    playerS_ = s;

    // The target's place: where the route first comes within reach of it from the player on.
    float goalS = -1, goalOff = kRouteReach;
    for (int i = 0; i < legs; ++i) {
      if (roadS_[i + 1] < s - kTargetBehind) continue;
      auto [t, d] = nearestOnLeg(road_[i], road_[i + 1], goal);
      if (d <= goalOff) goalOff = d, goalS = roadS_[i] + t * (roadS_[i + 1] - roadS_[i]);
      else if (goalS >= 0 && d > kRouteReach) break;
    }
    if (goalS >= s && off <= kRouteReach) {
      alongRoute_ = true;
      distance_ = off + (goalS - s) + goalOff;
      const float speed = playerBody_ ? groundDistance({}, playerBody_->velocity()) : 0;
      const float aimS = s + aimAhead(speed);
      if (aimS < goalS) {
        int i = 0;
        while (i + 1 < legs && roadS_[i + 1] < aimS) ++i;
        const float len = roadS_[i + 1] - roadS_[i];
        aim_ = lerp(road_[i], road_[i + 1], len > 0 ? (aimS - roadS_[i]) / len : 0);
      }
    }
  }
  bearing_ = bearingTo(aim_ - from, player_->forward());
}

}  // namespace terminus
