#include "engine/kits/camera_kit.h"

#include <cmath>

#include "engine/fault_log.h"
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
  for (float v : {c.distance, c.height, c.lookHeight, c.headingDamping, c.heightDamping})
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

void CameraKit::sceneStarted(Scene& scene) {
  cameras_ = scenePartsOf<Camera>(scene);
  chases_ = scenePartsOf<ChaseCamera>(scene);
}

void CameraKit::frameUpdate(Scene&, const GameClock& clock) {
  FaultScope scope(currentFaultLog(), nullptr, "ChaseCamera");
  double dt = clock.deltaTime();
  for (ChaseCamera* c : chases_)
    if (c->activeAndEnabled()) follow(*c, dt);
}

void CameraKit::sceneEnding(Scene&) {
  cameras_.clear();
  chases_.clear();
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

void CameraKit::follow(ChaseCamera& c, double seconds) {
  SceneObject* target = targetOf(c);
  if (!target || !(seconds > 0)) return;
  SceneObject& rig = c.object();
  if (!finiteSettings(c)) {
    reportContentFault("ChaseCamera on '" + rig.path() + "' has a setting that is not a number; it stays where it is");
    return;
  }
  Vec3 goal = target->position();
  Vec3 from = rig.position();
  float targetHeading = headingOf(target->forward(), 0);
  float heading = headingOf(rig.forward(), targetHeading);
  // Exponential easing: the same fraction of the gap per second whatever the frame rate.
  float turnShare = 1 - float(std::exp(-std::max(0.0f, c.headingDamping) * seconds));
  float riseShare = 1 - float(std::exp(-std::max(0.0f, c.heightDamping) * seconds));
  heading += shortTurn(heading, targetHeading) * turnShare;
  float y = from.y + (goal.y + c.height - from.y) * riseShare;
  Vec3 ahead{std::sin(heading * kDegToRad), 0, std::cos(heading * kDegToRad)};
  Vec3 at{goal.x - ahead.x * c.distance, y, goal.z - ahead.z * c.distance};
  Vec3 look = goal + Vec3::up() * c.lookHeight - at;
  // Straight above the point (no distance): look down along the heading rather than spin.
  Quat facing = std::fabs(look.x) + std::fabs(look.z) > 1e-6f ? Quat::lookRotation(look)
                                                               : Quat::fromEuler({90, heading, 0});
  rig.setPose(at, facing);
}

}  // namespace terminus
