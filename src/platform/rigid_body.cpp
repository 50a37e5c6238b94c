/*
 * Each velocity call goes to the physics link while one is bound, and otherwise to two stored
 * vectors. Pose writes and hold switches split the same way: the link is told, or the stored
 * vectors are zeroed so the body is at rest.
 */
#include "platform/rigid_body.h"

#include <string>

#include "platform/content_fault.h"
#include "platform/scene_object.h"

namespace terminus {

void RigidBody::setKinematic(bool on) {
  if (kinematic == on) return;
  // Set before the link is called, so a link that reads the body sees the new state.
  kinematic = on;
  if (physics.link) {
    physics.link->kinematicChanged(*this);
  } else {
    velocity_ = {};
    angularVelocity_ = {};
  }
}

Vec3 RigidBody::velocity() const { return physics.link ? physics.link->velocity(*this) : velocity_; }

void RigidBody::setVelocity(Vec3 v) {
  // Tested ahead of the split, so a NaN or infinite component reaches neither the link nor the
  // stored vector.
  if (!isFinite(v)) {
    reportContentFault("a non-finite velocity for the body on '" + object().path() + "' was ignored");
    return;
  }
  if (physics.link) physics.link->setVelocity(*this, v);
  else if (!kinematic) velocity_ = v;
}

Vec3 RigidBody::angularVelocity() const {
  return physics.link ? physics.link->angularVelocity(*this) : angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 w) {
  if (!isFinite(w)) {
    reportContentFault("a non-finite angular velocity for the body on '" + object().path() + "' was ignored");
    return;
  }
  if (physics.link) physics.link->setAngularVelocity(*this, w);
  else if (!kinematic) angularVelocity_ = w;
}

void RigidBody::onPoseWritten() {
  if (physics.link) {
    physics.link->bodyPoseWritten(*this);
  } else {
    velocity_ = {};
    angularVelocity_ = {};
  }
}

void RigidBody::onActivityChanged() {
  if (physics.link) physics.link->bodyPresenceChanged(*this);
}

}  // namespace terminus
