/*
 * Finds the nearest ground under a wheel ray. The broadphase proposes objects along the ray, a
 * filter drops those a wheel cannot stand on, and the rest are tested shape by shape against one
 * running best hit. That best hit is then turned into Bullet's result and noted for the rig.
 */
#include "engine/physics/vehicle_raycaster.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

namespace terminus {

namespace {

// Starts at the far end of the ray with no object. Candidates replace it only with a strictly
// smaller fraction, so a tie keeps the earlier hit.
struct Hit {
  btScalar fraction = 1;
  btVector3 normal{0, 1, 0};
  const btCollisionObject* object = nullptr;
};

// Slab test of the segment from..to against a box at `pose`. A start inside the box hits
// at once, on the face it is nearest to leaving the way it came.
bool rayBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btVector3& half,
            btScalar& fraction, btVector3& normal) {
  btTransform inv = pose.inverse();
  // In the box's own frame its faces line up with the axes. `d` is left unnormalised, so the slab
  // times are fractions of the segment.
  btVector3 a = inv * from, d = inv * to - a;
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
  int axis = 1;
  btScalar sign = 1;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: dividing would be meaningless, and the ray either misses
    // outright or is not limited by this axis.
    if (std::fabs(d[i]) < btScalar(1e-12)) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    // With a = 2, d = -4 and half = 0.5, t0 is 0.625 and t1 is 0.375. The swap makes 0.375 the
    // entry, through the + face.
    btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
    btScalar s = -1;  // entering through the -i face
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      sign = s;
    }
    leave = std::min(leave, t1);
  }
  if (enter > leave || leave < 0 || enter > 1) return false;
  fraction = std::max<btScalar>(enter, 0);
  btVector3 local(0, 0, 0);
  local[axis] = sign;
  normal = pose.getBasis() * local;
  return true;
}

void castAgainst(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                 const btCollisionShape& shape, const btTransform& pose, Hit& best) {
  if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
    btScalar f;
    btVector3 n;
    if (rayBox(from, to, pose, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), f, n) &&
        f < best.fraction)
      best = {f, n, &object};
    return;
  }
  if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    auto& compound = static_cast<const btCompoundShape&>(shape);
    // Children are placed by composing poses, but the hit still names the owning object.
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
      castAgainst(from, to, object, *compound.getChildShape(i), pose * compound.getChildTransform(i), best);
    return;
  }
  // Meshes and height fields: Bullet's triangle ray test is exact enough.
  btCollisionWorld::ClosestRayResultCallback ray(from, to);
  // Starting from the best fraction so far lets Bullet ignore triangles farther away.
  ray.m_closestHitFraction = best.fraction;
  btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
  btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(&object), &shape, pose, ray);
  if (ray.hasHit() && ray.m_closestHitFraction < best.fraction)
    best = {ray.m_closestHitFraction, ray.m_hitNormalWorld.normalized(), &object};
}

// Walks the broadphase along the ray; each candidate it meets is tested exactly.
struct GroundRay : btBroadphaseRayCallback {
  GroundRay(const btVector3& from, const btVector3& to, const btCollisionObject& self, int mask)
      : from(from), to(to), self(self), mask(mask) {
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    // The direction has unit length, so this is the ray's length; `from` and `to` must differ.
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    // One-sided on purpose: the ground's own mask need not name wheel rays.
    if ((proxy->m_collisionFilterGroup & mask) == 0) return true;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!o || o == &self || !o->hasContactResponse() || !o->getCollisionShape()) return true;
    castAgainst(from, to, *o, *o->getCollisionShape(), o->getWorldTransform(), best);
    return true;
  }

  btVector3 from, to;
  const btCollisionObject& self;
  int mask;
  Hit best;
};

}  // namespace

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  GroundRay ray(from, to, chassis_, groundMask_);
  world_.getBroadphase()->rayTest(from, to, ray);
  // Misses are recorded as null too, so that entry i stays with wheel i.
  hits_.push_back(ray.best.object);
  if (!ray.best.object) return nullptr;
  result.m_hitPointInWorld = from.lerp(to, ray.best.fraction);
  result.m_hitNormalInWorld = ray.best.normal;
  result.m_distFraction = ray.best.fraction;
  return const_cast<btCollisionObject*>(ray.best.object);
}

}  // namespace terminus
