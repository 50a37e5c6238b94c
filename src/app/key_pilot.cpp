/*
 * Drives a vehicle by pressing and releasing arrow keys in the engine's input. Each step checks
 * that the cached vehicle still belongs to the current scene, chooses the route, moves next_ past
 * the waypoints already reached, and works out an aim point and a target speed. Those two become
 * four key states, sent through hold. next_ only grows along one route and returns to 0 when the
 * route changes or the vehicle is looked up again.
 */
#include "app/key_pilot.h"

#include <algorithm>
#include <cmath>

#include "platform/autopilot.h"
#include "platform/autopilot_route.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/ui_button.h"
#include "platform/vehicle_controller.h"
#include "platform/waypoint_path.h"

namespace terminus::app {

namespace {
constexpr float kReach = 3;         // m: a waypoint counts as reached this close
constexpr float kCruiseKmh = 28;
constexpr float kCornerKmh = 12;
constexpr float kStopKmh = 4;
constexpr float kSlowBefore = 25;   // m before a corner or stop where the slower speed holds
constexpr float kSteerDead = 0.12f; // of full lock: nearer straight than this, no steer key

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
float flatLength(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
// Angle between two directions on the ground, 0 to 180 degrees, the same for left and right. A
// near-zero vector, as from two waypoints on one spot, gives 0 instead of a division by zero; the
// clamp keeps rounding from pushing acos out of its range.
float turn(Vec3 a, Vec3 b) {
  a = flat(a), b = flat(b);
  float la = flatLength(a), lb = flatLength(b);
  if (la < 1e-3f || lb < 1e-3f) return 0;
  float c = std::clamp((a.x * b.x + a.z * b.z) / (la * lb), -1.0f, 1.0f);
  return std::acos(c) * kRadToDeg;
}
}  // namespace

void KeyPilot::find() {
  scene_ = engine_.scene();
  vehicle_ = nullptr, controller_ = nullptr, path_ = nullptr, route_ = nullptr, autopilot_ = nullptr;
  next_ = 0;
  if (!scene_) return;
  for (SceneObject* o : scene_->objectsInOrder()) {
    if (!o->activeInHierarchy() || o->tag() != "Player" || !o->tryPart<RigidBody>()) continue;
    if (auto* c = o->tryPart<VehicleController>()) {
      vehicle_ = o, controller_ = c, autopilot_ = o->tryPart<Autopilot>();
      return;
    }
  }
}

int KeyPilot::count() const { return path_ ? path_->count() : 0; }
Vec3 KeyPilot::waypoint(int i) const { return path_->waypoint(i); }
bool KeyPilot::isStop(int i) const {
  // An active route's stops replace the autopilot's own; the two lists are not merged.
  const Array<int32_t>* stops = route_ ? &route_->stops : autopilot_ ? &autopilot_->stops : nullptr;
  if (!stops) return false;
  for (int k = 0; k < stops->size(); ++k)
    if ((*stops)[k] == i) return true;
  return false;
}

// Sends only changes, so step may call it every frame without repeating a press for a key already
// down.
void KeyPilot::hold(int key, bool on) {
  Input& in = engine_.input();
  if (on && !in.keyHeld(Key(key))) in.press(Key(key));
  if (!on && in.keyHeld(Key(key))) in.release(Key(key));
}

bool KeyPilot::press(const std::string& name) {
  if (!engine_.scene()) return false;
  for (SceneObject* o : engine_.scene()->objectsInOrder())
    if (o->name() == name && o->activeInHierarchy())
      if (auto* b = o->tryPart<UiButton>(); b && b->enabled() && b->interactable) {
        engine_.queueButtonPress(b->handle());
        return true;
      }
  return false;
}

void KeyPilot::step() {
  // The scene is compared first, so a vehicle pointer from a scene that is gone is not followed.
  if (engine_.scene() != scene_ || (vehicle_ && !vehicle_->activeInHierarchy())) find();
  if (!vehicle_ || !driving_) {
    for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right}) hold(int(k), false);
    if (!vehicle_) find();
    return;
  }
  // The route as the autopilot would take it: the first active route, else its own path.
  const AutopilotRoute* route = nullptr;
  const WaypointPath* path = nullptr;
  for (const SceneObject* o : scene_->objectsInOrder()) {
    auto* r = o->tryPart<AutopilotRoute>();
    auto* w = o->tryPart<WaypointPath>();
    if (r && w && r->activeAndEnabled()) {
      route = r, path = w;
      break;
    }
  }
  if (!path && autopilot_) path = autopilot_->path.get();
  // An index into the old path means nothing in a new one, so the count starts over.
  if (path != path_ || route != route_) path_ = path, route_ = route, next_ = 0;

  const Vec3 at = vehicle_->position();
  const Vec3 fwd = flat(vehicle_->forward());
  const float speed = controller_->speedKmh();
  Vec3 aim = at + fwd * 10.0f;
  float target = kCruiseKmh;
  if (aimAtFail_) {
    const KindInfo* fail = engine_.registry().find("levelfail");
    float best = 1e30f;
    for (SceneObject* o : scene_->objectsInOrder()) {
      if (!o->activeInHierarchy() || o->name().rfind("Water", 0) != 0) continue;
      for (auto& p : o->parts())
        if (p->kind() == fail && flatLength(o->position() - at) < best) best = flatLength(o->position() - at), aim = o->position();
    }
  } else if (const int n = count(); n > 0) {
    while (next_ < n) {
      const Vec3 w = waypoint(next_);
      bool reached = flatLength(w - at) < kReach;
      // A waypoint missed by up to 9 m also counts once the vehicle is beyond it along the leg;
      // otherwise the aim would stay behind. With a leg of (0, 10) and the vehicle 4 m past and 5
      // m aside, the product is 40, so it is reached.
      if (!reached && next_ > 0 && flatLength(w - at) < 3 * kReach) {
        Vec3 leg = flat(w - waypoint(next_ - 1)), past = flat(at - w);
        reached = leg.x * past.x + leg.z * past.z > 0;
      }
      if (!reached) break;
      ++next_;
    }
    if (next_ >= n) target = 0;
    else {
      // Aim a little ahead along the path.
      float ahead = 6 + 0.15f * std::max(speed, 0.0f);
      // At 28 km/h the aim lies 10.2 m ahead, measured along the path: with the next waypoint 4 m
      // away, it falls 6.2 m into the following leg. If the path ends sooner, the aim is its last
      // waypoint.
      Vec3 from = at;
      aim = waypoint(next_);
      for (int j = next_; j < n; ++j) {
        const Vec3 w = waypoint(j);
        float leg = flatLength(w - from);
        aim = w;
        if (leg >= ahead) {
          aim = from + (w - from) * (ahead / leg);
          break;
        }
        ahead -= leg, from = w;
      }
      const float d = flatLength(waypoint(next_) - at);
      if (d < kSlowBefore) {
        if (isStop(next_)) target = kStopKmh;
        else if (next_ + 1 < n && next_ > 0 &&
                 turn(waypoint(next_) - waypoint(next_ - 1), waypoint(next_ + 1) - waypoint(next_)) > 40)
          target = kCornerKmh;
        if (next_ + 1 == n) target = kStopKmh;
      }
      // Passing a stop moves next_ on, so this holds the stop speed until the vehicle is 3 m
      // clear.
      if (next_ > 0 && isStop(next_ - 1) && flatLength(waypoint(next_ - 1) - at) < kReach) target = kStopKmh;
    }
  }
  const Vec3 to = flat(aim - at);
  float steer = 0;
  if (flatLength(to) > 0.01f && flatLength(fwd) > 0.01f) {
    // Positive means the aim is to the right. Full steer is reached at 0.6 rad, and a key goes
    // down beyond 0.072 rad, about 4 degrees.
    float alpha = std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z);
    steer = std::clamp(alpha / 0.6f, -1.0f, 1.0f);
  }
  // Between the two limits neither pedal is held: for a target of 28, Up below 27 and Down above
  // 31.
  hold(int(Key::Up), speed < target - 1);
  hold(int(Key::Down), speed > target + 3);
  hold(int(Key::Right), steer > kSteerDead);
  hold(int(Key::Left), steer < -kSteerDead);
}

}  // namespace terminus::app
