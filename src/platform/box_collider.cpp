/*
 * Stores checked box changes and forwards them, with enable, activity and pose events, to the
 * physics link under this collider's slot; without a link only the fields change.
 */
#include "platform/box_collider.h"

#include <string>

#include "platform/content_fault.h"
#include "platform/scene_object.h"

namespace terminus {

void BoxCollider::setSize(Vec3 metres) {
  // NaN is not below 0, so the sign tests alone would let it through; zero extents are accepted.
  if (!isFinite(metres) || metres.x < 0 || metres.y < 0 || metres.z < 0) {
    reportContentFault("a non-finite or negative collider size on '" + object().path() + "' was ignored");
    return;
  }
  size = metres;
  // Sent after the write, so a link reading the field sees the new size.
  if (physics.link) physics.link->colliderShapeChanged(physics.slot);
}

void BoxCollider::setCentre(Vec3 metres) {
  if (!isFinite(metres)) {
    reportContentFault("a non-finite collider centre on '" + object().path() + "' was ignored");
    return;
  }
  centre = metres;
  if (physics.link) physics.link->colliderShapeChanged(physics.slot);
}

void BoxCollider::onEnabledChanged() {
  if (physics.link) physics.link->colliderPresenceChanged(physics.slot);
}

void BoxCollider::onActivityChanged() {
  if (physics.link) physics.link->colliderPresenceChanged(physics.slot);
}

void BoxCollider::onPoseWritten() {
  if (physics.link) physics.link->colliderPoseWritten(physics.slot);
}

}  // namespace terminus
