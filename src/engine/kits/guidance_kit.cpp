/*
 * Works out once per frame which marker the player should head for and which stop text to show.
 * Scene start gathers the markers and the objects with bodies; each frame then finds the player,
 * derives holds and passes from what changed since the previous frame, and picks the target.
 * findPlayer runs first because both later steps read the player it sets.
 */
#include "engine/kits/guidance_kit.h"

#include <cmath>
#include <utility>

#include "platform/guide_marker.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"

namespace terminus {

namespace {

constexpr float kDegrees = 57.29577951f;

float groundDistance(Vec3 a, Vec3 b) { return std::hypot(b.x - a.x, b.z - a.z); }

}  // namespace

void GuidanceKit::sceneStarted(Scene& scene) {
  // Clearing first keeps an earlier scene's markers, player and pending events out of this one.
  sceneEnding(scene);
  for (SceneObject* o : scene.objectsInOrder()) {
    if (o->tryPart<RigidBody>()) bodies_.push_back(o);
    // Storing the present state means a marker that starts hidden is not taken for one just
    // passed.
    for (auto& p : o->parts())
      if (auto* m = dynamic_cast<GuideMarker*>(p.get())) markers_.push_back({m, m->activeAndEnabled()});
  }
}

void GuidanceKit::sceneEnding(Scene&) {
  markers_.clear();
  bodies_.clear();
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
      // Only one marker can wait for a hold, so an earlier one still waiting is reported as passed
      // at once.
      if (lastPassed_) events_.push_back({GuideEvent::Kind::Passed, labelOf(*lastPassed_), 0});
      lastPassed_ = t.marker;
      passedAt_ = now;
    }
    t.wasActive = active;
  }

  const bool held = playerBody_ && playerBody_->isKinematic();
  if (held && !held_) {
    heldSince_ = now;
    heldAt_ = nullptr;
    // Hidden at 10 s and held at 12.5 s: 2.5 is within the 3 s window, so that marker is the stop.
    // Clearing lastPassed_ keeps it from being reported as passed too.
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
    lastPassed_ = nullptr;
  }

  banner_ = Banner::None;
  bannerText_.clear();
  bannerLabel_.clear();
  // heldAt_ outlives the hold so that the departure text can still be read from it.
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
    // Orders 2, 1, 1 at 5, 40 and 20 m choose the last. Without a player each distance is 0, so
    // the strict test keeps the first in scene order.
    if (!target_ || m->order < target_->order || (m->order == target_->order && d < nearest)) {
      target_ = m;
      nearest = d;
    }
  }
  distance_ = bearing_ = 0;
  if (!target_ || !player_) return;
  distance_ = nearest;
  const Vec3 to = target_->object().position() - player_->position();
  const Vec3 ahead = player_->forward();
  // Facing +z, +x is to the right (as the camera shows it).
  const float along = to.x * ahead.x + to.z * ahead.z;
  // Heading +z with the target 5 m ahead and 5 m along +x, along and across are both 5, which
  // gives a bearing of 45.
  const float across = to.x * ahead.z - to.z * ahead.x;
  bearing_ = (std::fabs(along) + std::fabs(across) > 1e-6f) ? std::atan2(across, along) * kDegrees : 0;
}

}  // namespace terminus
