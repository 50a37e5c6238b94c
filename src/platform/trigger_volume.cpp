/*
 * Changes a trigger volume's shape at run time and lists what is inside it. Each setter checks its
 * value first, so a bad one is reported and leaves the old shape; a good one is stored before the
 * physics link is notified. The enable, activity and pose hooks pass their changes on through the
 * same link, if there is one.
 */
#include "platform/trigger_volume.h"

#include <cmath>

#include "platform/content_fault.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace terminus {

void TriggerVolume::setSize(Vec3 metres) {
  if (!isFinite(metres) || metres.x < 0 || metres.y < 0 || metres.z < 0) {
    reportContentFault("a non-finite or negative volume size on '" + object().path() + "' was ignored");
    return;
  }
  size = metres;
  if (physics.link) physics.link->colliderShapeChanged(physics.slot);
}

void TriggerVolume::setRadius(float metres) {
  if (!std::isfinite(metres) || metres < 0) {
    reportContentFault("a non-finite or negative volume radius on '" + object().path() + "' was ignored");
    return;
  }
  radius = metres;
  if (physics.link) physics.link->colliderShapeChanged(physics.slot);
}

void TriggerVolume::setCentre(Vec3 metres) {
  if (!isFinite(metres)) {
    reportContentFault("a non-finite volume centre on '" + object().path() + "' was ignored");
    return;
  }
  centre = metres;
  if (physics.link) physics.link->colliderShapeChanged(physics.slot);
}

std::string TriggerVolume::overlappingNames() const {
  std::string out;
  Scene* scene = object().scene();
  if (!scene) return out;
  const SceneObject* last = nullptr;
  for (Handle h : overlaps_) {
    Part* p = scene->part(h);
    // Handles that no longer resolve are skipped. Only the previous object is compared, so an
    // object is named once as long as its colliders are adjacent in overlaps_; two objects sharing
    // a name both appear.
    if (!p || &p->object() == last) continue;
    last = &p->object();
    if (!out.empty()) out += ", ";
    out += last->name();
  }
  return out;
}

void TriggerVolume::onEnabledChanged() {
  if (physics.link) physics.link->colliderPresenceChanged(physics.slot);
}

void TriggerVolume::onActivityChanged() {
  if (physics.link) physics.link->colliderPresenceChanged(physics.slot);
}

void TriggerVolume::onPoseWritten() {
  if (physics.link) physics.link->colliderPoseWritten(physics.slot);
}

}  // namespace terminus
