#pragma once
// WheelRaycaster: the wheel rays of a raycast vehicle.
//
//   - Bullet's default raycaster takes the first thing a ray meets, so a wheel over a
//     trigger pad (a bus stop, a checkpoint) finds "no ground" and the vehicle drops.
//     These rays see only the collision groups in `groundMask`, never objects that do not
//     respond to contact, and never their own chassis.
//   - Bullet's ray test against a box is iterative and loses precision with the box's
//     size (measured: 2 cm off on a 400 m slab, 30 cm on an 800 m one, and rays that miss
//     a 1200 m slab altogether), and roads and ground are long boxes. Boxes, alone or in
//     compounds, are met exactly here; every other shape goes through Bullet's own test.
//   - Bullet's vehicle keeps no note of what a wheel stands on, so each ray's hit is kept
//     here, in the order the rays were cast (one per wheel, in wheel order, per update).
#include <vector>

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

class btCollisionWorld;
class btCollisionObject;

namespace terminus {

class WheelRaycaster : public btVehicleRaycaster {
 public:
  /// `world` and `chassis` must outlive the raycaster.
  WheelRaycaster(btCollisionWorld& world, const btCollisionObject& chassis, int groundMask)
      : world_(world), chassis_(chassis), groundMask_(groundMask) {}

  /// The nearest ground hit between `from` and `to` (an opaque object pointer), or null.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

  /// What each ray since the last clearHits() met (null: nothing), in cast order.
  const std::vector<const btCollisionObject*>& hits() const { return hits_; }
  void clearHits() { hits_.clear(); }

 private:
  btCollisionWorld& world_;
  const btCollisionObject& chassis_;
  int groundMask_;
  std::vector<const btCollisionObject*> hits_;
};

}  // namespace terminus
