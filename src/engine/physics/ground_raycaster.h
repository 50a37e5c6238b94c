#pragma once
// GroundRaycaster: the vehicle's wheel rays. Bullet's default raycaster takes whatever it
// hits first (the vehicle's own body, a passenger, a prop); this one sees only the layers
// in its mask (ground, by default), so wheels stand on the road wherever anything else is.
// Trigger volumes are never in the dynamics world, so no ray can meet one.
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

#include "engine/physics/collision_groups.h"

class btCollisionWorld;

namespace terminus {

class GroundRaycaster : public btVehicleRaycaster {
 public:
  /// `world` must outlive the raycaster (both end with the scene).
  explicit GroundRaycaster(btCollisionWorld& world, int mask = physics::kWheelRayMask) : world_(world), mask_(mask) {}

  /// Returns the btRigidBody hit (static ground is a btRigidBody too), or null.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btCollisionWorld& world_;
  int mask_;
};

}  // namespace terminus
