// Wheel rays: they stand on ground only, and meet long ground slabs exactly.
#include <gtest/gtest.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/collision_groups.h"
#include "engine/physics/vehicle_raycaster.h"

namespace terminus {
namespace {

// Each test case gets a fresh Bullet world that already holds a chassis box, and its `build` adds
// the bodies the ray may meet. Members are destroyed in reverse order, bodies first and the world
// near the end, so the destructor takes the bodies out of the world while both still exist.
struct RayWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btRigidBody* chassis = nullptr;

  // The chassis spans y 0.5 to 2.5 and z -3 to 3, so a ray from (0.9, 1, 2) starts inside it.
  RayWorld() { chassis = &add(std::make_unique<btBoxShape>(btVector3(1, 1, 3)), {0, 1.5f, 0}, physics::kGroupVehicle); }
  ~RayWorld() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  btRigidBody& add(std::unique_ptr<btCollisionShape> shape, btVector3 at, int group, bool responds = true,
                   btQuaternion turn = btQuaternion::getIdentity()) {
    shapes.push_back(std::move(shape));
    // Mass 0 makes the body static. It keeps only a raw pointer to its shape, which is why
    // `shapes` owns the shape and is declared before `bodies`.
    bodies.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, shapes.back().get())));
    btRigidBody& b = *bodies.back();
    // Set before the body is added, because the broadphase box is computed from this transform at
    // that point.
    b.setWorldTransform(btTransform(turn, at));
    if (!responds) b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Bullet filters a ray both ways, so the body's mask must accept the ray's group too, not just
    // the ray's mask the body's group.
    world.addRigidBody(&b, group, physics::kAllLayers | physics::kGroupQuery);
    return b;
  }
  /// A ground slab of half extents `half`, its top face through the origin.
  void slab(btVector3 half, btQuaternion turn = btQuaternion::getIdentity()) {
    // The centre goes half a thickness down the slab's own up axis, so a tilted top face still
    // passes through the origin.
    add(std::make_unique<btBoxShape>(half), quatRotate(turn, btVector3(0, -half.y(), 0)), physics::kGroupGround, true, turn);
  }
};

struct RayCase {
  const char* name;
  std::function<void(RayWorld&)> build;
  btVector3 at;  // where the wheel ray starts; it points 2 m straight down
  bool hits;
  btScalar hitY = 0;
  btVector3 normal{0, 1, 0};
};

const btScalar kTan20 = std::tan(btScalar(20) * SIMD_RADS_PER_DEG);
// A negative turn about X lifts the +Z end: 10 m along, the surface is at 10 * tan 20°, about
// 3.64.
const btQuaternion kSlope(btVector3(1, 0, 0), btScalar(-20) * SIMD_RADS_PER_DEG);

const RayCase kRays[] = {
    {"FlatSlab", [](RayWorld& w) { w.slab({50, 1, 50}); }, {0.9f, 1, 2}, true},
    {"FarAlongAFourKilometreSlab", [](RayWorld& w) { w.slab({60, 1, 2000}); }, {3, 1, 1700}, true},
    {"NearTheEndOfAFourKilometreSlab", [](RayWorld& w) { w.slab({60, 1, 2000}); }, {-40, 1, -1990}, true},
    {"PastTheSlabsEdge", [](RayWorld& w) { w.slab({50, 1, 50}); }, {0, 1, 60}, false},
    {"ThroughATriggerPadToTheRoad",
     [](RayWorld& w) {
       w.slab({50, 1, 50});
       // The pad fills y 0.1 to 0.3 in the ground group, so only its missing contact response
       // tells it from the road below.
       w.add(std::make_unique<btBoxShape>(btVector3(3, 0.1f, 3)), {0, 0.2f, 0}, physics::kGroupGround, false);
     },
     {0.9f, 1, 2}, true},
    {"ThroughAPropOrAnotherVehicle",
     [](RayWorld& w) {
       w.slab({50, 1, 50});
       // Both boxes fill y 0.1 to 0.5 and overlap at z 7, where the ray comes down; their groups
       // must rule them out.
       w.add(std::make_unique<btBoxShape>(btVector3(3, 0.2f, 3)), {0, 0.3f, 8}, physics::kGroupTraffic);
       w.add(std::make_unique<btBoxShape>(btVector3(3, 0.2f, 3)), {0, 0.3f, 6}, physics::kGroupProp);
     },
     {0.5f, 1, 7}, true},
    {"NeverItsOwnChassis", [](RayWorld& w) { w.slab({50, 1, 50}); }, {0, 1.4f, 0}, true},
    {"OnASlopedSlab", [](RayWorld& w) { w.slab({20, 1, 100}, kSlope); }, {0, 10 * kTan20 + 1, 10}, true, 10 * kTan20,
     quatRotate(kSlope, btVector3(0, 1, 0))},
    {"OnABoxInsideACompound",
     [](RayWorld& w) {
       auto c = std::make_unique<btCompoundShape>();
       auto box = std::make_unique<btBoxShape>(btVector3(50, 1, 50));
       // The top face ends up at 1 - 1.5 + 1 = 0.5. A compound does not own its children, so the
       // box is kept in `shapes`.
       c->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, -1.5f, 0)), box.get());
       w.shapes.push_back(std::move(box));
       w.add(std::move(c), {0, 1, 0}, physics::kGroupGround);
     },
     {2, 1, 2}, true, 0.5f},
    {"OnOtherShapesThroughBullet",
     [](RayWorld& w) { w.add(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0), {0, 0.25f, 0}, physics::kGroupGround); },
     {4, 1, 4}, true, 0.25f},
};

void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class VehicleRaycaster : public testing::TestWithParam<RayCase> {};

TEST_P(VehicleRaycaster, FindsOnlyGroundAndFindsItExactly) {
  const RayCase& c = GetParam();
  RayWorld w;
  c.build(w);
  WheelRaycaster rays(w.world, *w.chassis, physics::kWheelRayMask);
  btVehicleRaycaster::btVehicleRaycasterResult r;
  void* hit = rays.castRay(c.at, c.at - btVector3(0, 2, 0), r);
  ASSERT_EQ(hit != nullptr, c.hits);
  if (!c.hits) return;
  EXPECT_NEAR(r.m_hitPointInWorld.y(), c.hitY, 1e-3);
  // The fraction is the drop over the ray's 2 m: from y 1 to ground at 0 it is 0.5.
  EXPECT_NEAR(r.m_distFraction, (c.at.y() - c.hitY) / 2, 1e-3);
  EXPECT_NEAR(r.m_hitNormalInWorld.dot(c.normal), 1, 1e-4);
}

// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Rays, VehicleRaycaster, testing::ValuesIn(kRays),
                         [](const testing::TestParamInfo<RayCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace terminus
