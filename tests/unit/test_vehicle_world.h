#pragma once
// A Bullet world of the vehicle tests' own (flat ground, ramps, a trigger pad and box
// chassis), stepped through the engine's fixed step like the physics kit would step it.
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/physics/collision_groups.h"
#include "engine/physics/vehicle_bodies.h"
#include "engine/physics/vehicle_kit.h"
#include "engine_test_support.h"

namespace terminus::test {

class OwnVehicleWorld : public Kit {
 public:
  OwnVehicleWorld() { world_.setGravity(btVector3(0, -9.81f, 0)); }
  ~OwnVehicleWorld() override {
    for (auto& c : chassis_) world_.removeRigidBody(c.body.get());
    for (auto& s : statics_) world_.removeCollisionObject(s.get());
  }

  /// A static box of ground (top face at `top`), `tiltDeg` about X (rising toward +Z).
  void addGround(Vec3 centre, Vec3 half, float tiltDeg = 0, int group = physics::kGroupGround, bool responds = true) {
    auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    btTransform t(btQuaternion(btVector3(1, 0, 0), -tiltDeg * kDegToRad), btVector3(centre.x, centre.y, centre.z));
    auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, shape.get()));
    body->setWorldTransform(t);
    body->setFriction(1.0f);
    if (!responds) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world_.addRigidBody(body.get(), group, physics::kAllLayers | physics::kGroupQuery);
    shapes_.push_back(std::move(shape));
    statics_.push_back(std::move(body));
  }

  /// A dynamic box chassis for `object` (centre of mass at the object's origin).
  btRigidBody& addChassis(SceneObject& object, float mass, Vec3 half) {
    auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    btVector3 inertia;
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(pose(object));
    world_.addRigidBody(body.get(), physics::kGroupVehicle, physics::kSolidLayers);
    shapes_.push_back(std::move(shape));
    chassis_.push_back({&object, std::move(body), object.poseVersion(), mass});
    return *chassis_.back().body;
  }

  /// Hold (kinematic, at rest where it is) or release, as the physics bridge does it.
  void hold(SceneObject& object, bool on) {
    Chassis& c = find(object);
    btRigidBody* b = c.body.get();
    world_.removeRigidBody(b);
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    if (on) {
      b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      b->setMassProps(0, btVector3(0, 0, 0));
    } else {
      b->setCollisionFlags(b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      btVector3 inertia;
      b->getCollisionShape()->calculateLocalInertia(c.mass, inertia);
      b->setMassProps(c.mass, inertia);
    }
    b->updateInertiaTensor();
    b->forceActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(b, physics::kGroupVehicle, physics::kSolidLayers);
  }

  btDiscreteDynamicsWorld& dynamics() { return world_; }
  VehicleKit& vehicles() { return vehicles_; }

  /// The bodies, for the vehicle kit.
  std::unique_ptr<VehicleBodies> bodies() { return std::make_unique<Bodies>(*this); }

  void sceneStarted(Scene& scene) override {
    vehicles_.sceneStarted(scene);
    vehicles_.useBodies(bodies());
  }
  void fixedStep(Scene&) override {
    for (auto& c : chassis_)
      if (c.object->poseVersion() != c.seen) {  // code wrote the pose: teleport at rest
        c.body->setWorldTransform(pose(*c.object));
        c.body->setLinearVelocity(btVector3(0, 0, 0));
        c.body->setAngularVelocity(btVector3(0, 0, 0));
      }
    vehicles_.step(toSeconds(kPhysicsStep));
    world_.stepSimulation(btScalar(toSeconds(kPhysicsStep)), 0);
    for (auto& c : chassis_) {
      const btTransform& t = c.body->getWorldTransform();
      btQuaternion q = t.getRotation();
      c.object->setPoseFromPhysics({float(t.getOrigin().x()), float(t.getOrigin().y()), float(t.getOrigin().z())},
                                   Quat{float(q.w()), float(q.x()), float(q.y()), float(q.z())});
      c.seen = c.object->poseVersion();
    }
  }
  void frameUpdate(Scene& scene, const GameClock& clock) override { vehicles_.frameUpdate(scene, clock); }
  void sceneEnding(Scene& scene) override {
    vehicles_.sceneEnding(scene);
    vehicles_.useBodies(nullptr);
  }

 private:
  struct Chassis {
    SceneObject* object;
    std::unique_ptr<btRigidBody> body;
    uint64_t seen;
    float mass;
  };
  struct Bodies : VehicleBodies {
    explicit Bodies(OwnVehicleWorld& w) : w(w) {}
    btDynamicsWorld* world() override { return &w.world_; }
    btRigidBody* bodyOf(const SceneObject& o) override {
      for (auto& c : w.chassis_)
        if (c.object == &o) return c.body.get();
      return nullptr;
    }
    int groundMask() const override { return physics::kWheelRayMask; }
    OwnVehicleWorld& w;
  };
  static btTransform pose(const SceneObject& o) {
    Quat q = o.rotation();
    Vec3 p = o.position();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
  }
  Chassis& find(SceneObject& o) {
    for (auto& c : chassis_)
      if (c.object == &o) return c;
    return chassis_.front();
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btRigidBody>> statics_;
  std::vector<Chassis> chassis_;
  VehicleKit vehicles_;
};

}  // namespace terminus::test

namespace terminus::test {

/// Holds the world so that it outlives the engine (bases are destroyed last to first).
struct OwnVehicleWorldHolder {
  OwnVehicleWorld physics;
};

/// An engine with the tests' own vehicle world as its only kit.
struct OwnVehicleFixture : OwnVehicleWorldHolder, EngineFixture {
  OwnVehicleFixture() { engine().addKit(physics); }
};

}  // namespace terminus::test
