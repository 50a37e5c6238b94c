#include "engine/kits/camera_kit.h"

#include <cmath>

#include "engine/fault_log.h"
#include "engine/physics/sight_lines.h"
#include "engine/kits/scene_parts.h"
#include "platform/camera.h"
#include "platform/chase_camera.h"

namespace terminus {

namespace {

Camera* choose(const std::vector<Camera*>& cameras) {
  Camera* best = nullptr;
  for (Camera* c : cameras)
    if (c->activeAndEnabled() && (!best || c->priority > best->priority)) best = c;
  return best;
}

/// Heading of `v` on the ground in degrees (0 along +Z, 90 along +X); `fallback` when v is vertical.
float headingOf(Vec3 v, float fallback) {
  if (std::fabs(v.x) + std::fabs(v.z) < 1e-6f) return fallback;
  return std::atan2(v.x, v.z) * kRadToDeg;
}

/// The signed turn from `from` to `to` the short way round, in (-180, 180].
float shortTurn(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

bool finiteSettings(const ChaseCamera& c) {
  for (float v : {c.distance, c.height, c.lookHeight, c.headingDamping, c.heightDamping, c.maxPitch, c.returnDamping})
    if (!std::isfinite(v)) return false;
  return true;
}

/// Moves `reach` (how far out along its line a camera stands, 0 to 1) to what is clear:
/// in at once, back out by the share of the gap `damping` closes in `seconds`.
float settleReach(float reach, float clear, float damping, double seconds) {
  if (clear <= reach) return clear;
  return reach + (clear - reach) * (1 - float(std::exp(-std::max(0.0f, damping) * seconds)));
}

/// How fast a placed camera goes back to its own place once the way is clear, per second.
constexpr float kPlacedReturnDamping = 4;

/// A camera that is a rig's own: on the rig, or on a child of it where the rig stands.
bool rigOwn(const SceneObject& o) {
  if (o.tryPart<ChaseCamera>()) return true;
  const SceneObject* parent = o.parent();
  return parent && parent->tryPart<ChaseCamera>() && length(o.localPosition()) < 0.01f;
}

/// How far out along the line from `lookAt` to `place` (0 to `upTo`, in steps of a tenth)
/// the rig may stand with nothing within kNearView over the top of its view: a gate's
/// banner or a branch just in front would black out half of it.
float uncovered(const SightLines& sight, Vec3 lookAt, Vec3 place, float tilt, float upTo, const SceneObject* target) {
  Vec3 back = lookAt - place;
  float run = std::sqrt(back.x * back.x + back.z * back.z);
  if (run < 1e-6f) return upTo;
  float e = (std::atan2(back.y, run) * kRadToDeg + tilt + ChaseCamera::kTopOfView) * kDegToRad;
  Vec3 top = Vec3{back.x / run, 0, back.z / run} * std::cos(e) + Vec3::up() * std::sin(e);
  for (float r = upTo; r > 0.1f; r -= 0.1f) {
    Vec3 at = lookAt + (place - lookAt) * r;
    if (!sight.cast(at, at + top * ChaseCamera::kNearView, 0, target).hit()) return r;
  }
  return 0.1f;
}

}  // namespace

void CameraKit::sceneStarted(Scene& scene) {
  cameras_ = scenePartsOf<Camera>(scene);
  placed_.assign(cameras_.size(), Placed{});
  chases_ = scenePartsOf<ChaseCamera>(scene);
  sight_.sceneStarted(scene);
}

void CameraKit::frameUpdate(Scene&, const GameClock& clock) {
  FaultScope scope(currentFaultLog(), nullptr, "ChaseCamera");
  double dt = clock.deltaTime();
  sight_.refresh();
  for (ChaseCamera* c : chases_)
    if (c->activeAndEnabled()) follow(*c, dt, &sight_);
  if (!(dt > 0)) return;
  Camera* best = nullptr;
  size_t at = 0;
  for (size_t i = 0; i < cameras_.size(); ++i)
    if (cameras_[i]->activeAndEnabled() && (!best || cameras_[i]->priority > best->priority)) best = cameras_[i], at = i;
  if (best && !rigOwn(best->object())) keepInView(*best, placed_[at], dt);
}

void CameraKit::sceneEnding(Scene&) {
  cameras_.clear();
  placed_.clear();
  chases_.clear();
  sight_.sceneEnding();
}

SceneObject* CameraKit::subjectOf(const Camera& camera) const {
  for (const SceneObject* at = &camera.object(); at; at = at->parent())
    if (auto* chase = at->tryPart<ChaseCamera>())
      if (SceneObject* t = targetOf(*chase)) return t;
  for (ChaseCamera* c : chases_)
    if (c->activeAndEnabled())
      if (SceneObject* t = targetOf(*c)) return t;
  return nullptr;
}

// The place is kept in the parent's frame, so a stop camera hanging below the rig stays
// where the script put it relative to the rig; a local position the kit did not write is
// a new place.
void CameraKit::keepInView(Camera& camera, Placed& p, double seconds) {
  SceneObject& o = camera.object();
  SceneObject* subject = subjectOf(camera);
  if (!subject) return;
  if (!p.known || !(o.localPosition() == p.written)) {
    p.place = o.localPosition();
    p.reach = 1;
    p.known = true;
  }
  Vec3 parentAt{};
  Quat parentTurn{};
  if (const SceneObject* parent = o.parent()) parent->worldPose(parentAt, parentTurn);
  Vec3 place = parentAt + parentTurn * p.place;
  Vec3 centre = subject->position();
  float clear = sight_.cast(centre, place, ChaseCamera::kViewRadius, subject).fraction;
  p.reach = settleReach(p.reach, clear, kPlacedReturnDamping, seconds);
  Vec3 want = centre + (place - centre) * p.reach;
  Vec3 local = parentTurn.conjugate() * (want - parentAt);
  if (!(local == o.localPosition())) o.setLocalPosition(local);
  p.written = o.localPosition();
}

Camera* CameraKit::activeCamera() const { return choose(cameras_); }

Camera* CameraKit::activeCameraIn(const Scene& scene) { return choose(scenePartsOf<Camera>(scene)); }

// The tagged object is looked up again only when the one followed has been hidden.
SceneObject* CameraKit::targetOf(ChaseCamera& c) {
  if (SceneObject* t = c.target.get()) return t;
  if (c.targetTag.empty()) return nullptr;
  if (!c.tagged || !c.tagged->activeInHierarchy() || c.tagged->tag() != c.targetTag) {
    Scene* scene = c.object().scene();
    c.tagged = scene ? scene->findWithTag(c.targetTag) : nullptr;
  }
  return c.tagged.get();
}

void CameraKit::follow(ChaseCamera& c, double seconds, const SightLines* sight) {
  SceneObject* target = targetOf(c);
  if (!target || !(seconds > 0)) return;
  SceneObject& rig = c.object();
  if (!finiteSettings(c)) {
    reportContentFault("ChaseCamera on '" + rig.path() + "' has a setting that is not a number; it stays where it is");
    return;
  }
  Vec3 goal = target->position();
  ChaseCamera::State& s = c.state;
  float targetHeading = headingOf(target->forward(), 0);
  // Someone else moved the rig (a level placing it at the vehicle): the chase starts there.
  if (!s.started || rig.poseVersion() != s.written) {
    s.heading = headingOf(rig.forward(), targetHeading);
    s.y = rig.position().y;
    if (!s.started) s.reach = 1;
    s.started = true;
  }
  // Exponential easing: the same fraction of the gap per second whatever the frame rate.
  float turnShare = 1 - float(std::exp(-std::max(0.0f, c.headingDamping) * seconds));
  float riseShare = 1 - float(std::exp(-std::max(0.0f, c.heightDamping) * seconds));
  s.heading += shortTurn(s.heading, targetHeading) * turnShare;
  s.y += (goal.y + c.height - s.y) * riseShare;
  Vec3 ahead{std::sin(s.heading * kDegToRad), 0, std::cos(s.heading * kDegToRad)};
  Vec3 place{goal.x - ahead.x * c.distance, s.y, goal.z - ahead.z * c.distance};
  Vec3 lookAt = goal + Vec3::up() * c.lookHeight;
  // The horizon stays in view: the rig stands no higher than looking down maxPitch allows.
  const float pitch = std::clamp(std::min(c.maxPitch, std::max(c.maxPitch - s.lowered, ChaseCamera::kFlattest)), 0.0f, 89.0f);
  place.y = std::min(place.y, lookAt.y + c.distance * std::tan(pitch * kDegToRad));
  Vec3 at = place;
  if (sight) {
    // Never in the hill: the place rises to stand clear of the ground under it.
    if (auto ground = sight->groundUnder(place, 10, 60); ground && place.y < *ground + ChaseCamera::kGroundClearance) {
      place.y = *ground + ChaseCamera::kGroundClearance;
      s.y = std::max(s.y, place.y);
    }
    // In front of what stands between: both the point looked at and the vehicle's middle
    // must see the camera.
    float clear = std::min(sight->cast(lookAt, place, ChaseCamera::kViewRadius, target).fraction,
                           sight->cast(goal, place, ChaseCamera::kViewRadius, target).fraction);
    clear = std::min(clear, uncovered(*sight, lookAt, place, s.tilt, clear, target));
    s.reach = settleReach(s.reach, clear, c.returnDamping, seconds);
    at = lookAt + (place - lookAt) * s.reach;
  }
  Vec3 look = lookAt - at;
  float across = std::sqrt(look.x * look.x + look.z * look.z);
  // Straight above the point (no distance): look down along the heading rather than spin.
  if (across < 1e-6f) {
    rig.setPose(at, Quat::fromEuler({90, s.heading, 0}));
    s.written = rig.poseVersion();
    return;
  }
  Vec3 level{look.x / across, 0, look.z / across};
  float elevation = std::atan2(look.y, across) * kRadToDeg;
  if (sight) {
    // A hill rising ahead would fill the view: tilt up by the least step that lets the lines
    // near the top of the view, in the middle and towards both sides, reach kHorizonReach
    // over the ground, easing there. (Buildings are not a horizon: the sky is over them.)
    float want = ChaseCamera::kMostTilt;
    const Vec3 side{level.z, 0, -level.x};
    for (float t = 0; t < ChaseCamera::kMostTilt; t += ChaseCamera::kMostTilt / 4) {
      float e = (elevation + t + ChaseCamera::kTopOfView) * kDegToRad;
      Vec3 ray = level * std::cos(e) + Vec3::up() * std::sin(e);
      bool open = true;
      for (float aside : {0.0f, -ChaseCamera::kTopAside, ChaseCamera::kTopAside})
        if (open && sight->meetsGround(at, at + normalize(ray + side * aside) * ChaseCamera::kHorizonReach))
          open = false;
      if (open) {
        want = t;
        break;
      }
    }
    // Never so far that the vehicle leaves the lower half of the view: its middle stays
    // within kMostBelow of the view's centre.
    Vec3 toMiddle = goal - at;
    float middle = std::atan2(toMiddle.y, std::sqrt(toMiddle.x * toMiddle.x + toMiddle.z * toMiddle.z)) * kRadToDeg;
    float most = std::max(0.0f, ChaseCamera::kMostBelow - (elevation - middle));
    // Where that holds the tilt back, the rig comes down instead (it looks flatter at the
    // target, so the same view shows more of what lies ahead), and goes back up when the
    // hill is behind it.
    float step = ChaseCamera::kLowering * float(seconds);
    if (want > most + 0.5f) s.lowered = std::min(s.lowered + step, c.maxPitch - ChaseCamera::kFlattest);
    else if (want < most - 2) s.lowered = std::max(0.0f, s.lowered - step);
    s.tilt += (std::min(want, most) - s.tilt) * riseShare;
  }
  float e = (elevation + s.tilt) * kDegToRad;
  Quat facing = Quat::lookRotation(level * std::cos(e) + Vec3::up() * std::sin(e));
  rig.setPose(at, facing);
  s.written = rig.poseVersion();
}

}  // namespace terminus
