// Rigid bodies, static geometry and the layer table, as scripts and vehicles meet them.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <limits>

#include "engine/physics/collision_groups.h"
#include "engine/physics/vehicle_raycaster.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_overlap.h"
#include "test_physics_support.h"

using namespace terminus;
using namespace terminus::test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using BodyTest = PhysicsFixture;

// A moving body is held (it stops dead where it is and stays there), then released (it
// falls, or drives on when pushed).
struct HoldCase {
  const char* name;
  Vec3 start;
  // Zero means no push at all, which leaves the body to gravity.
  Vec3 push;  // velocity set every frame before the hold and after the release
  // Picks the check after the release: a drop of more than 1 m, or a distance of more than 2 m.
  bool falls;
};

class HoldAndRelease : public PhysicsFixture, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldAndRelease, StopsDeadThenMovesOnFromWhereItStood) {
  ground();
  SceneObject& bus = object("Bus", GetParam().start);
  box(bus, {2, 1, 4}, Layer::Vehicle);
  auto& rb = body(bus);
  bool pushing = true;
  // The hook runs each frame and reads the flag by reference, so the test can switch the push off
  // and on. It keeps the body's own vertical speed, so gravity and ground contact still act while
  // it is driven.
  recorder(bus, "bus").onFrameAction = [&] {
    if (pushing && GetParam().push != Vec3{}) rb.setVelocity(GetParam().push + Vec3{0, rb.velocity().y, 0});
  };
  // Starting moves the scene out of the fixture's building pointer, which the helpers use to
  // create things. Objects, colliders and bodies must therefore be made before this call.
  start();
  steps(10);
  // Ten steps of 0.02 s bring the falling case to about 1.96 m/s and the driving case to about 10,
  // so the hold has real motion to stop.
  ASSERT_GT(rb.speed(), 1.0f);

  // The push has to end before the hold, or the hook would go on setting a velocity on the held
  // body.
  pushing = false;
  rb.setKinematic(true);
  EXPECT_TRUE(rb.isKinematic());
  EXPECT_EQ(rb.velocity(), Vec3{});
  Vec3 held = bus.position();
  steps(50);
  EXPECT_EQ(bus.position(), held);
  EXPECT_EQ(rb.speed(), 0.0f);

  rb.setKinematic(false);
  pushing = true;
  // 25 steps are half a second. A fall from rest covers about 1.28 m in that time and a push at 10
  // m/s about 5 m, so both limits leave some room.
  steps(25);
  if (GetParam().falls) EXPECT_LT(bus.position().y, held.y - 1);
  else EXPECT_GT(distance(bus.position(), held), 2.0f);
}

// The last argument turns each case's name into part of the test name, where GoogleTest accepts
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Motions, HoldAndRelease,
                         ::testing::Values(HoldCase{"Falling", {0, 20, 0}, {}, true},
                                           HoldCase{"Driving", {0, 0.5f, 0}, {0, 0, 10}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyTest, ABodyReaddedOnASwitchKeepsItsLayerFilter) {
  // A held passenger-layer body must still pass through the ground once released, and a
  // vehicle must still land on it: the switch re-adds them with their own group and mask.
  ground();
  SceneObject& ghost = object("Walker", {-3, 1, 0});
  box(ghost, {0.5f, 0.5f, 0.5f}, Layer::Passenger);
  auto& walker = body(ghost, true);
  SceneObject& car = object("Car", {3, 1, 0});
  box(car, {1, 1, 1}, Layer::Vehicle);
  auto& vehicle = body(car, true);
  start();
  steps(5);
  walker.setKinematic(false);
  vehicle.setKinematic(false);
  // Two seconds of free fall are nearly 20 m, so the walker ends far below -5 if nothing stops it.
  // The car's 1 m box comes to rest with its centre at half its height, 0.5.
  steps(100);
  EXPECT_LT(ghost.position().y, -5);
  EXPECT_NEAR(car.position().y, 0.5f, 0.05f);
}

TEST_F(BodyTest, WritingThePoseTeleportsADynamicBodyWithZeroVelocity) {
  SceneObject& crate = object("Crate", {0, 50, 0});
  box(crate);
  auto& rb = body(crate);
  start();
  // 30 steps give about 5.9 m/s downwards, so there is a clear speed for the teleport to cancel.
  steps(30);
  ASSERT_LT(rb.velocity().y, -5);
  // The new pose and the zero velocity must both be readable at once, before another step runs.
  crate.setPosition({7, 3, -2});
  EXPECT_EQ(rb.velocity(), Vec3{});
  EXPECT_EQ(crate.position(), (Vec3{7, 3, -2}));
  steps(1);
  // One step from rest: v = g dt, and the fall is that of one step only.
  EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-3f);
  // The step updates the speed first and then moves by the new speed: 0.1962 m/s for 0.02 s is
  // 0.0039 m, so y is about 2.9961.
  EXPECT_NEAR(crate.position().y, 3 - 9.81f * 0.02f * 0.02f, 1e-3f);
  EXPECT_NEAR(crate.position().x, 7, 1e-5f);
}

TEST_F(BodyTest, KinematicBodiesFollowTheirObjectsAndPushDynamicOnes) {
  ground();
  SceneObject& plough = object("Plough", {-3, 0.5f, 0});
  box(plough, {1, 1, 2}, Layer::Vehicle);
  auto& rb = body(plough, true);
  SceneObject& crate = object("Crate", {0, 0.5f, 0});
  box(crate, {1, 1, 1});
  body(crate);
  // Only the object is moved here. The body has to follow it and derive its velocity from the
  // distance covered, which is also what lets it shove the crate.
  recorder(plough, "plough").onFrameAction = [&] { plough.setPosition(plough.position() + Vec3{0.1f, 0, 0}); };
  start();
  // 60 frames carry the plough about 6 m, from x = -3 to about 3, and it meets the crate's near
  // face at -0.5 on the way.
  steps(60);
  EXPECT_NEAR(rb.velocity().x, 5, 0.01f);  // 0.1 m per step of 0.02 s
  EXPECT_GT(crate.position().x, plough.position().x);
  EXPECT_GT(crate.position().x, 1.5f);
}

TEST_F(BodyTest, HiddenBodiesLeaveTheWorldAndComeBackAtRestWhereTheirObjectIs) {
  SceneObject& crate = object("Crate", {0, 10, 0});
  box(crate);
  auto& rb = body(crate);
  start();
  steps(20);
  crate.setActive(false);
  Vec3 hiddenAt = crate.position();
  steps(20);
  EXPECT_EQ(crate.position(), hiddenAt);
  // Moving the object while its body is out of the world checks that the body returns at the new
  // place, not where it was hidden.
  crate.setPosition({5, 10, 0});
  crate.setActive(true);
  // The crate was falling at about 3.9 m/s when hidden, and none of that speed may survive the
  // return.
  EXPECT_EQ(rb.velocity(), Vec3{});
  steps(1);
  EXPECT_NEAR(crate.position().x, 5, 1e-5f);
  EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-3f);
}

TEST_F(BodyTest, LayersCollideByTheFixedTable) {
  ground();
  const Layer layers[] = {Layer::Vehicle, Layer::Traffic, Layer::Passenger, Layer::Prop};
  std::vector<SceneObject*> drops;
  for (int i = 0; i < 4; ++i) {
    // The drops stand 3 m apart with boxes 1 m wide, so they meet only the ground and each result
    // depends on one layer pair. The index into drops matches the one into layers.
    SceneObject& o = object("Drop" + std::to_string(i), {float(i) * 3, 2, 0});
    box(o, {1, 1, 1}, layers[i]);
    body(o);
    drops.push_back(&o);
  }
  // A prop stacked on a passenger falls through it onto the ground.
  SceneObject& onTop = object("OnTop", {20, 0.5f, 0});
  box(onTop, {1, 1, 1}, Layer::Passenger);
  // The passenger box is held by being kinematic, so it stays under the crate instead of falling
  // away. If the two layers collided, the crate would rest at 1.5 rather than 0.5.
  body(onTop, true);
  SceneObject& crate = object("Crate", {20, 2, 0});
  box(crate, {1, 1, 1}, Layer::Prop);
  body(crate);
  start();
  steps(150);
  EXPECT_NEAR(drops[0]->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(drops[1]->position().y, 0.5f, 0.05f);
  EXPECT_LT(drops[2]->position().y, -10);
  EXPECT_NEAR(drops[3]->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
}

TEST_F(BodyTest, WheelRaysHitOnlyGround) {
  ground();
  SceneObject& crate = object("Crate", {0, 1, 0});
  box(crate, {2, 2, 2}, Layer::Prop);
  SceneObject& car = object("Car", {0, 5, 0});
  box(car, {2, 1, 4}, Layer::Vehicle);
  body(car, true);
  start();
  steps(1);
  const btRigidBody& chassis = *world()->bodyOf(car.part<RigidBody>());
  btVehicleRaycaster::btVehicleRaycasterResult hit;
  // From inside the car's own box: the rays of its wheels skip it and the crate.
  WheelRaycaster wheels(world()->dynamics(), chassis, physics::kWheelRayMask);
  // The ray goes from y = 6 to -1, through the car at 4.5 to 5.5 and the crate at 0 to 2, before
  // it meets the ground's top at 0. A null result means no hit, so it is checked before the cast
  // below.
  void* ground = wheels.castRay(btVector3(0, 6, 0), btVector3(0, -1, 0), hit);
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(world()->partOf(static_cast<btCollisionObject*>(ground)), nullptr);  // static ground
  EXPECT_NEAR(hit.m_hitPointInWorld.y(), 0, 1e-3);
  // A ray that may hit every solid layer stops at the crate first.
  WheelRaycaster solid(world()->dynamics(), chassis, physics::kSolidRayMask);
  // This ray starts at y = 4, below the car, and the crate's top face at 2 is the first thing in
  // its way. The hit record is reused and now holds this result.
  ASSERT_NE(solid.castRay(btVector3(0, 4, 0), btVector3(0, -1, 0), hit), nullptr);
  EXPECT_NEAR(hit.m_hitPointInWorld.y(), 2, 1e-3);
}

TEST_F(BodyTest, AHeightFieldIsGroundForBodiesAndVolumes) {
  SceneObject& hill = object("Hill");
  auto& field = building->add<HeightField>(hill);
  field.columns = 5;
  field.rows = 5;
  field.cellSize = 2;
  // Heights go in row by row, with the column as the inner loop. Five columns 2 m apart are
  // centred on the object and span x = -4 to 4, so x = 2 falls on column 3, with height 3.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) field.heights.push_back(float(c));  // rises 0.5 m per metre along +x
  SceneObject& crate = object("Crate", {2, 8, 0});
  box(crate, {0.5f, 0.5f, 0.5f});
  body(crate);
  SceneObject& low = object("Low", {-2, 0.5f, 0});
  // This volume fills y = 0 to 1 around x = -2, where the surface is at height 1 and cuts through
  // it. The high one starts at y = 5.5, above the field's top of 4, so it must report nothing.
  volume(low, {1, 1, 1});
  recorder(low, "low");
  SceneObject& high = object("High", {2, 6, 0});
  volume(high, {1, 1, 1});
  recorder(high, "high");
  start();
  steps(150);
  EXPECT_NEAR(field.heightAt(2, 0), 3, 1e-5f);
  // It lies on the slope (it may slide down it): the surface is where heightAt says.
  Vec3 p = crate.position();
  EXPECT_GT(p.y, 0.5f);
  // The box's half size of 0.25 is measured square to the slope. On a rise of 0.5 per metre, the
  // centre is 0.25 * sqrt(1.25), or about 0.28, straight above the surface.
  EXPECT_NEAR(p.y, field.heightAt(p.x, p.z) + 0.28f, 0.15f);
  EXPECT_FALSE(eventsOf("low enter Hill").empty());
  EXPECT_TRUE(eventsOf("high enter Hill").empty());
}

TEST_F(BodyTest, TheSameSceneTwiceGivesTheSameMotionBitForBit) {
  auto run = [] {
    // Each run builds its own host and scene, so no state carries over from the first to the
    // second.
    PhysicsScene f;
    f.ground();
    for (int i = 0; i < 6; ++i) {
      // Each crate is shifted sideways from the one below and starts 0.1 m above it, so the pile
      // collides and topples. That makes the result sensitive to the order in which contacts are
      // solved.
      SceneObject& o = f.object("Crate" + std::to_string(i), {0.3f * float(i), 1 + 1.1f * float(i), 0.1f * float(i)});
      f.box(o);
      f.body(o);
    }
    f.start();
    f.steps(200);
    std::vector<float> out;
    for (auto* o : f.engine().scene()->objectsInOrder())
      out.insert(out.end(), {o->position().x, o->position().y, o->position().z, o->rotation().w});
    return out;
  };
  // The floats are compared exactly, with no tolerance, and a NaN would fail too because it never
  // equals itself.
  EXPECT_EQ(run(), run());
}

// -- bad values ---------------------------------------------------------------------------

TEST_F(BodyTest, TheLoaderRefusesNonFiniteAndNegativeSizesNamingTheField) {
  struct Case {
    const char* kind;
    std::function<void(Part&)> spoil;
    // The refusal message has to begin with this field name.
    const char* field;
  };
  const Case cases[] = {
      {"BoxCollider", [](Part& p) { static_cast<BoxCollider&>(p).size = {1, kNaN, 1}; }, "size"},
      {"BoxCollider", [](Part& p) { static_cast<BoxCollider&>(p).size = {1, -1, 1}; }, "size"},
      {"BoxCollider", [](Part& p) { static_cast<BoxCollider&>(p).centre = {INFINITY, 0, 0}; }, "centre"},
      {"BoxCollider", [](Part& p) { static_cast<BoxCollider&>(p).layer = Layer(7); }, "layer"},
      {"TriggerVolume", [](Part& p) { static_cast<TriggerVolume&>(p).radius = -1; }, "radius"},
      {"TriggerVolume", [](Part& p) { static_cast<TriggerVolume&>(p).size = {kNaN, 1, 1}; }, "size"},
      {"RigidBody", [](Part& p) { static_cast<RigidBody&>(p).mass = 0; }, "mass"},
      {"RigidBody", [](Part& p) { static_cast<RigidBody&>(p).mass = kNaN; }, "mass"},
      {"HeightField", [](Part& p) { static_cast<HeightField&>(p).heights.push_back(1); }, "heights"},
      {"HeightField", [](Part& p) { static_cast<HeightField&>(p).cellSize = kNaN; }, "cellSize"},
  };
  for (const auto& c : cases) {
    const KindInfo* kind = host.registry().find(c.kind);
    ASSERT_TRUE(kind && kind->validate) << c.kind;
    auto part = kind->create();
    // Four heights make a new field valid, so the case that adds a fifth fails on the count alone.
    if (auto* h = dynamic_cast<HeightField*>(part.get())) h->heights = {0, 0, 0, 0};
    // The part must pass before it is spoiled, which ties the later refusal to that one change.
    EXPECT_FALSE(kind->validate(*part)) << c.kind << " is fine as made";
    c.spoil(*part);
    auto problem = kind->validate(*part);
    ASSERT_TRUE(problem) << c.kind << " " << c.field;
    EXPECT_EQ(problem->rfind(c.field, 0), 0u) << *problem;
  }
}

TEST_F(BodyTest, NonFiniteValuesAtRunTimeAreAFaultOnceAndChangeNothing) {
  SceneObject& crate = object("Crate", {0, 10, 0});
  auto& col = box(crate);
  auto& rb = body(crate);
  SceneObject& post = object("Post", {5, 0, 0});
  auto& postBox = box(post);
  SceneObject& gate = object("Gate", {5, 0, 0});
  auto& vol = volume(gate);
  int frame = 0;
  // Scripts meet bad values in their hooks, where faults are logged against them.
  recorder(object("Spoiler"), "spoiler").onFrameAction = [&] {
    if (++frame == 1) {
      rb.setVelocity({kNaN, 0, 0});
      crate.setPosition({kNaN, 0, 0});
      post.setPosition({kNaN, 0, 0});
      col.setSize({-1, 1, 1});
      postBox.setCentre({0, INFINITY, 0});
      vol.setRadius(kNaN);
    } else if (frame == 3) {
      post.setPosition({0, kNaN, 0});  // the same part again: not logged again
    }
  };
  uint64_t faults = engine().faults().count();
  start();
  steps(10);
  EXPECT_EQ(engine().faults().count(), faults + 6);

  // The body was put back where it was and goes on falling; the post stays in the gate.
  EXPECT_TRUE(isFinite(crate.position()));
  EXPECT_TRUE(isFinite(rb.velocity()));
  EXPECT_LT(crate.position().y, 10);
  // The physics engine's own transform is checked as well as the object's, since a NaN could
  // remain there unseen.
  EXPECT_TRUE(isFinite(fromBt(world()->bodyOf(rb)->getWorldTransform().getOrigin())));
  // The post and the gate share a position, so the count of 1 shows that neither the bad position
  // nor the bad radius was taken.
  EXPECT_EQ(vol.overlapCount(), 1);
  EXPECT_EQ(col.size, (Vec3{1, 1, 1}));
}

// -- exact overlap tests --------------------------------------------------------------------

TEST(ShapeOverlap, BoxesSpheresAndTouchingFaces) {
  btMatrix3x3 level = btMatrix3x3::getIdentity();
  btMatrix3x3 turned(btQuaternion(btVector3(0, 1, 0), SIMD_PI / 4));
  WorldShape unit = worldBox({0, 0, 0}, level, {0.5, 0.5, 0.5});
  struct Case {
    const char* name;
    WorldShape volume;
    WorldShape other;
    bool overlap;
  };
  // Boxes are given by half sizes. In the corner gap case the diamond's face is 0.5 m out along
  // the diagonal and the other box's nearest corner, at (0.45, 0.45), is 0.64 m out, so they stay
  // apart. In the sphere corner case the nearest corner is 0.75 * sqrt(2) = 1.06 m away, beyond
  // the radius of 1.
  const Case cases[] = {
      {"inside", unit, worldBox({0.2f, 0, 0}, level, {0.1f, 0.1f, 0.1f}), true},
      {"faces touch", unit, worldBox({1, 0, 0}, level, {0.5, 0.5, 0.5}), false},
      {"just over", unit, worldBox({0.999f, 0, 0}, level, {0.5, 0.5, 0.5}), true},
      // A diamond's corner reaches 0.707 m: boxes whose AABBs overlap need not.
      {"corner gap", worldBox({0, 0, 0}, turned, {0.5, 0.5, 0.5}), worldBox({0.95f, 0, 0.95f}, level, {0.5, 0.5, 0.5}), false},
      {"corner in", worldBox({0, 0, 0}, turned, {0.5, 0.5, 0.5}), worldBox({1.15f, 0, 0}, level, {0.5, 0.5, 0.5}), true},
      {"sphere face", worldSphere({0, 0, 0}, 1), worldBox({1.4f, 0, 0}, level, {0.5, 0.5, 0.5}), true},
      {"sphere corner gap", worldSphere({0, 0, 0}, 1), worldBox({1.25f, 1.25f, 0}, level, {0.5, 0.5, 0.5}), false},
      {"sphere in turned box", worldSphere({0.6f, 0, 0}, 0.05f), worldBox({0, 0, 0}, turned, {0.5, 0.5, 0.5}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(shapesOverlap(c.volume, c.other), c.overlap) << c.name;
}

}  // namespace
