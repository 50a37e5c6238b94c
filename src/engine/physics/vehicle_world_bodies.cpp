// The vehicle kit's view of the physics bridge: Bullet's world and the RigidBody bodies.
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "engine/physics/collision_groups.h"
#include "engine/physics/ground_surfaces.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/vehicle_bodies.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"

namespace terminus {

namespace {

class WorldBodies final : public VehicleBodies {
 public:
  // Only a reference to the PhysicsWorld is kept, so it must outlive this object. The surface
  // lookup is built once, here, from the world's scene.
  explicit WorldBodies(PhysicsWorld& world) : world_(world), surfaces_(world.scene()) {}

  btDynamicsWorld* world() override { return &world_.dynamics(); }
  btRigidBody* bodyOf(const SceneObject& object) override {
    // An object without a RigidBody part gives null, so callers must be ready for it.
    const RigidBody* part = object.tryPart<RigidBody>();
    return part ? world_.bodyOf(*part) : nullptr;
  }
  int groundMask() const override { return physics::kWheelRayMask; }
  // Goes from the Bullet object that was hit to its static collider, then asks that collider's
  // surface at `point`.
  const Surface& surfaceUnder(const btCollisionObject* hit, Vec3 point) const override {
    return surfaces_.under(world_.staticColliderOf(hit), point);
  }

 private:
  PhysicsWorld& world_;
  GroundSurfaces surfaces_;
};

}  // namespace

std::unique_ptr<VehicleBodies> physicsWorldBodies(PhysicsWorld& world) { return std::make_unique<WorldBodies>(world); }

}  // namespace terminus
