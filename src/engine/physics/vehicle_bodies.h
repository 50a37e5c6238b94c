#pragma once
// VehicleBodies: what the vehicle kit needs of the physics bridge: Bullet's world and the
// body that carries a vehicle's object. The bridge owns both; the kit only borrows them.
#include <memory>

#include "platform/assets.h"
#include "platform/math.h"

class btCollisionObject;
class btDynamicsWorld;
class btRigidBody;

namespace terminus {

class PhysicsWorld;
class SceneObject;

class VehicleBodies {
 public:
  virtual ~VehicleBodies() = default;
  /// The world of the running scene, or null when there is none.
  virtual btDynamicsWorld* world() = 0;
  /// The dynamic or kinematic body carried by this object, or null. Valid while the world
  /// lasts; the kit asks again before every step.
  virtual btRigidBody* bodyOf(const SceneObject& object) = 0;
  /// Collision groups that wheel rays stand on (ground only: never volumes or vehicles).
  virtual int groundMask() const = 0;
  /// What a wheel whose ray met `hit` at world `point` rolls on (a hard road when nothing
  /// is known).
  virtual const Surface& surfaceUnder(const btCollisionObject* hit, Vec3 point) const {
    (void)hit;
    (void)point;
    static const Surface road;
    return road;
  }
};

/// The bodies of the physics bridge's world (valid while that world lasts).
std::unique_ptr<VehicleBodies> physicsWorldBodies(PhysicsWorld& world);

}  // namespace terminus
