#pragma once
// PhysicsWorld: one scene's simulation. Bullet's dynamics world holds the rigid bodies and
// the static geometry; trigger volumes live in the TriggerSystem's own broadphase, so no
// body, ray or cast in the dynamics world ever meets one.
//
// For the vehicle controller and other engine systems:
//   - dynamics()        Bullet's world (add actions; wheel rays go through WheelRaycaster)
//   - bodyOf(part)      the btRigidBody of a RigidBody part; the same btRigidBody lives for
//                       the whole scene, in the world or out of it (hidden). A kinematic
//                       switch removes and re-adds that same body with its group and mask.
//   - partOf(object)    the RigidBody part of a Bullet object, or null (static geometry)
//   - staticColliderOf  the collider of a static Bullet object (what a wheel stands on)
// Static geometry and the colliders of bodies are btRigidBody objects too (mass 0 for
// static), so vehicle rays that hit them get a body to push against.
#include <memory>
#include <vector>

#include "engine/physics/physics_records.h"
#include "engine/physics/trigger_stats.h"
#include "platform/physics_link.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;

namespace terminus {

class Collider;
class Scene;
class SceneObject;
class PhysicsObserver;
class TriggerSystem;
struct BulletWorld;

class PhysicsWorld final : public PhysicsLink {
 public:
  /// Binds every physics part of `scene` (none enters the world until its object is active).
  PhysicsWorld(Scene& scene, TriggerStats& stats);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Bullet's dynamics world; valid until the scene ends.
  btDiscreteDynamicsWorld& dynamics() const;
  /// The Bullet body of a RigidBody of this scene, or null.
  btRigidBody* bodyOf(const RigidBody& part) const;
  /// The RigidBody part that owns a Bullet object, or null.
  RigidBody* partOf(const btCollisionObject* object) const;
  /// The collider (a BoxCollider or HeightField on no body) a static Bullet object stands
  /// for, or null.
  Collider* staticColliderOf(const btCollisionObject* object) const;
  /// The object of a static collider (a BoxCollider or HeightField without a body), or null.
  const SceneObject* staticObjectOf(const btCollisionObject* object) const;
  /// Bullet's ray test (btCollisionWorld::rayTest) over the static ground pieces alone, for
  /// a callback that takes nothing but static ground: each piece whose broadphase box the
  /// ray crosses is tested exactly as the broadphase walk would test it, until the
  /// callback's closest fraction reaches 0. A level has a few dozen ground pieces among
  /// thousands of props, so this skips walking the broadphase trees past the props. The
  /// pieces are met in their own order, not the trees': the same answer for a callback
  /// that asks only whether anything is met.
  void rayTestGround(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& ray) const;
  Scene& scene() const { return scene_; }
  /// Rigid bodies bound in this world (in it or not).
  std::size_t bodyCount() const { return bodies_.size(); }

  /// One fixed step: sync, simulate kPhysicsStep, write back, report triggers.
  void step(const std::vector<PhysicsObserver*>& observers);
  /// Unbinds every part; the world does nothing afterwards.
  void unbind();

  // -- PhysicsLink (called by the parts) -------------------------------------------------
  void colliderPresenceChanged(int32_t slot) override;
  void colliderPoseWritten(int32_t slot) override;
  void colliderShapeChanged(int32_t slot) override;
  void bodyPresenceChanged(RigidBody& body) override;
  void bodyPoseWritten(RigidBody& body) override;
  void kinematicChanged(RigidBody& body) override;
  Vec3 velocity(const RigidBody& body) const override;
  void setVelocity(RigidBody& body, Vec3 v) override;
  Vec3 angularVelocity(const RigidBody& body) const override;
  void setAngularVelocity(RigidBody& body, Vec3 w) override;

 private:
  void bindParts();
  void buildWatches();
  BodyRec* bodyRec(const RigidBody& part);
  ShapeRec* shapeRec(int32_t slot);
  void markShape(int slot);
  void markBody(int slot);

  // bodies
  void updateBodyPresence(BodyRec& b);
  void addBody(BodyRec& b);
  void removeBody(BodyRec& b);
  void applyKinematic(BodyRec& b);
  void rebuildCompound(BodyRec& b);
  void teleport(BodyRec& b);
  void followObject(BodyRec& b);
  void writeBack(BodyRec& b);
  void applyFieldEdits(BodyRec& b);

  // shapes
  void updateShapePresence(ShapeRec& s);
  bool refreshShape(ShapeRec& s);
  void addSolid(ShapeRec& s);
  void removeSolid(ShapeRec& s);
  void syncShape(ShapeRec& s);

  void pollWatches();
  void contentFault(bool& faulted, const SceneObject& object, const char* what);

  Scene& scene_;
  std::unique_ptr<BulletWorld> bt_;
  std::unique_ptr<TriggerSystem> triggers_;
  std::vector<BodyRec> bodies_;
  std::vector<ShapeRec> shapes_;
  std::vector<int> groundSolids_;  // slots of the static colliders on the ground layer
  std::vector<Watch> watches_;
  std::vector<int> dirtyShapes_;
  std::vector<int> dirtyBodies_;
  bool bound_ = false;
};

}  // namespace terminus
