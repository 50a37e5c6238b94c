#pragma once
// PhysicsLink: how the physics parts (RigidBody, BoxCollider, TriggerVolume, HeightField)
// reach the engine's simulation while their scene runs. The engine binds every physics
// part when the scene starts and unbinds it when the scene ends; an unbound part keeps
// its own plain values (tests without the physics kit, inert parts).
#include <cstdint>

#include "platform/math.h"

namespace terminus {

class RigidBody;

class PhysicsLink {
 public:
  // Colliders, volumes and height fields name themselves by their binding's slot.
  /// The collider's object was shown or hidden, or the collider enabled or disabled.
  virtual void colliderPresenceChanged(int32_t slot) = 0;
  /// Code wrote the world pose of the collider's object.
  virtual void colliderPoseWritten(int32_t slot) = 0;
  /// A size, centre or radius was changed through the collider's setter.
  virtual void colliderShapeChanged(int32_t slot) = 0;

  /// The body's object was shown or hidden.
  virtual void bodyPresenceChanged(RigidBody& body) = 0;
  /// Code wrote the world pose of the body's object (not the physics write-back).
  virtual void bodyPoseWritten(RigidBody& body) = 0;
  /// RigidBody::setKinematic changed the flag.
  virtual void kinematicChanged(RigidBody& body) = 0;
  virtual Vec3 velocity(const RigidBody& body) const = 0;
  virtual void setVelocity(RigidBody& body, Vec3 metresPerSecond) = 0;
  virtual Vec3 angularVelocity(const RigidBody& body) const = 0;
  virtual void setAngularVelocity(RigidBody& body, Vec3 radiansPerSecond) = 0;

 protected:
  ~PhysicsLink() = default;
};

/// Engine only: a part's place in the running simulation (valid until the scene ends).
struct PhysicsBinding {
  PhysicsLink* link = nullptr;
  int32_t slot = -1;
};

}  // namespace terminus
