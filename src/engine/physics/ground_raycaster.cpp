/*
 * Casts one wheel ray through the collision world in the query group with the stored mask, and
 * copies the closest hit into Bullet's vehicle raycaster result.
 */
#include "engine/physics/ground_raycaster.h"

#include <btBulletDynamicsCommon.h>

namespace terminus {

void* GroundRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  btCollisionWorld::ClosestRayResultCallback ray(from, to);
  ray.m_collisionFilterGroup = physics::kGroupQuery;
  ray.m_collisionFilterMask = mask_;
  world_.rayTest(from, to, ray);
  if (!ray.hasHit()) return nullptr;
  auto* body = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
  // On a null return, result keeps whatever the caller put in it.
  if (!body || !body->hasContactResponse()) return nullptr;
  result.m_hitPointInWorld = ray.m_hitPointWorld;
  result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
  result.m_distFraction = ray.m_closestHitFraction;
  return body;
}

}  // namespace terminus
