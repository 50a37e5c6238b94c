#pragma once
// PhysicsLink: how the physics parts (RigidBody, BoxCollider, TriggerVolume, HeightField)
// reach the engine's simulation while their scene runs. The engine binds every physics
// part when the scene starts and unbinds it when the scene ends; an unbound part keeps
// its own plain values (tests without the physics kit, inert parts).
#include <cstdint>

#include "platform/math.h"

namespace terminus {

class Part;
class RigidBody;

class PhysicsLink {
 public:
  /// The part's object was shown or hidden, or the part was enabled or disabled.
  virtual void presenceChanged(Part& part) = 0;
  /// Code wrote the world pose of the part's object (not the physics write-back).
  virtual void poseWritten(Part& part) = 0;
  /// A size, centre or radius was changed through the part's setter.
  virtual void shapeChanged(Part& part) = 0;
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
