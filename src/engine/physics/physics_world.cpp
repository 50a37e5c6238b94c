/*
 * Mirrors a scene's rigid bodies, colliders, trigger volumes and height fields into a Bullet world
 * and carries poses both ways. Binding gives each such part a record in bodies_ or shapes_, and
 * parts, Bullet objects and dirty lists refer to records by slot, so neither vector may be
 * reordered or grown afterwards. Solid colliders under a body become children of its compound,
 * those without one get a static body, and volumes go to the trigger system alone. Presence
 * changes act at once, while most pose edits wait as dirty marks. A step applies the edits,
 * simulates once, writes moving bodies back, then updates the triggers.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/fault_log.h"
#include "engine/physics/collision_groups.h"
#include "engine/physics/physics_kit.h"
#include "engine/physics/shape_overlap.h"
#include "engine/physics/trigger_system.h"
#include "platform/box_collider.h"
#include "platform/content_fault.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_script.h"
#include "platform/static_geometry.h"
#include "platform/trigger_volume.h"

namespace terminus {

namespace {

constexpr btScalar kStepSeconds = btScalar(toSeconds(kPhysicsStep));
constexpr btScalar kGravity = btScalar(-9.81);
// A kinematic body that jumps further than this in one step was placed, not driven: it
// pushes nothing on the way (250 m/s is far beyond any vehicle of the game).
constexpr btScalar kKinematicJump = 5;
// Bullet's boxes keep a skin inside their faces; thin boxes get a thinner one.
constexpr btScalar kBoxMargin = btScalar(0.04);
// Lower limit for a box's half extent, so a box of zero thickness still gives Bullet a solid one
// 0.01 thick.
constexpr btScalar kThinnestHalf = btScalar(0.005);
// The tags go into user index 2 and say which vector the slot in the user index belongs to: slot 3
// of bodies_ and slot 3 of shapes_ are otherwise indistinguishable.
constexpr int kBodyTag = 1;
constexpr int kStaticTag = 2;

bool finite(Quat q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

bool finite(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  btQuaternion q = t.getRotation();
  return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
         std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

/// The object's world pose, or false when it is not finite.
bool objectPose(const SceneObject& o, btTransform& out) {
  // Both halves are checked before out is written, so on false the caller's transform must not be
  // used.
  Vec3 p = o.position();
  Quat q = o.rotation();
  if (!isFinite(p) || !finite(q)) return false;
  out.setOrigin(toBt(p));
  out.setRotation(toBt(q));
  return true;
}

// The pointers are borrowed: the object's parts own the scripts. They come out in the object's
// part order.
std::vector<SceneScript*> scriptsOn(const SceneObject& o) {
  std::vector<SceneScript*> out;
  for (const auto& p : o.parts())
    if (auto* s = partAs<SceneScript>(p.get())) out.push_back(s);
  return out;
}

// The casts are unchecked, so partKind must agree with the part's real type. Height fields leave
// the switch and take the last return.
PhysicsBinding& bindingOf(ShapeRec& s) {
  switch (s.partKind) {
    case ShapePart::BoxCollider: return static_cast<BoxCollider*>(s.part)->physics;
    case ShapePart::TriggerVolume: return static_cast<TriggerVolume*>(s.part)->physics;
    case ShapePart::HeightField: break;
  }
  return static_cast<HeightField*>(s.part)->physics;
}

// Zero passes on purpose, since makeBox thickens flat boxes; NaN, infinity and negative values do
// not.
bool sizeOk(Vec3 v) { return isFinite(v) && v.x >= 0 && v.y >= 0 && v.z >= 0; }

// Extents need positive scales. A mirrored object's sign still counts for the offset of its
// centre, which refreshShape scales with the signed values.
Vec3 absScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

bool nearlySame(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < btScalar(1e-12) &&
         std::fabs(a.getRotation().dot(b.getRotation())) > btScalar(1 - 1e-9);
}

// Takes half extents. Example: (2, 0.001, 2) becomes (2, 0.005, 2), and the margin is min(0.04,
// 0.5 * 0.005) = 0.0025, so the skin never takes up more than half of the thinnest side.
std::unique_ptr<btBoxShape> makeBox(const btVector3& half) {
  btVector3 h(std::max(half.x(), kThinnestHalf), std::max(half.y(), kThinnestHalf), std::max(half.z(), kThinnestHalf));
  auto box = std::make_unique<btBoxShape>(h);
  box->setMargin(std::min(kBoxMargin, btScalar(0.5) * h[h.minAxis()]));
  return box;
}

}  // namespace

/// Pairs of the dynamics world's broadphase: the layers' groups and masks as Bullet tests
/// them, and never two bodies that nothing moves but us (static solids, kinematic bodies):
/// their contacts would push nothing, and a level's still solids overlap by the thousand,
/// each pair visited at every step.
struct PairsThatPush : btOverlapFilterCallback {
  // Bullet asks this when it is about to add a pair, not at every step. A body whose flags change
  // therefore has to be taken out and added again for the new answer to count, as applyKinematic
  // does.
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    // Both sides must agree: each group has to be in the other's mask, so one layer can refuse a
    // pair alone.
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    // A proxy without a collision object is let through, as there are no flags to judge it by.
    return !(oa && ob && oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject());
  }
};

/// Bullet's dynamics world and what it is made of, in construction order.
struct BulletWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Keeps pointers to the members above it, so it must be declared after them; it is then also
  // destroyed before them.
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairsThatPush pairFilter;
  BulletWorld() { world.getPairCache()->setOverlapFilterCallback(&pairFilter); }
};

PhysicsWorld::PhysicsWorld(Scene& scene, TriggerStats& stats) : scene_(scene), bt_(std::make_unique<BulletWorld>()) {
  bt_->world.setGravity(btVector3(0, kGravity, 0));
  // Static geometry is moved only by us, and then its box is updated at once.
  bt_->world.setForceUpdateAllAabbs(false);
  // A moving body's leaf in the broadphase tree reaches ahead along its motion (half its
  // size), so it searches the tree again every few steps rather than at every one.
  bt_->broadphase.m_prediction = 2;
  // Order matters from here: buildWatches uses the records that bindParts makes, and bound_ is set
  // last, so that bodyRec and shapeRec answer null until the tables are complete. No body or solid
  // is in Bullet's world yet; the presence calls put them there.
  triggers_ = std::make_unique<TriggerSystem>(shapes_, bodies_, bt_->dispatcher, stats);
  bindParts();
  buildWatches();
  bound_ = true;
}

PhysicsWorld::~PhysicsWorld() {
  // The parts lose their links first, so none of them still names a slot in the tables about to
  // go.
  unbind();
  triggers_.reset();
  for (auto& b : bodies_)
    if (b.inWorld) bt_->world.removeRigidBody(b.body.get());
  // Solids are made on first use and may be out of the world, hence both tests.
  for (auto& s : shapes_)
    if (s.solid && s.solid->isInWorld()) bt_->world.removeRigidBody(s.solid.get());
  // Bodies go before shapes because their compounds hold plain pointers to the child shapes that
  // shapes_ owns.
  bodies_.clear();
  shapes_.clear();
  groundSolids_.clear();
}

btDiscreteDynamicsWorld& PhysicsWorld::dynamics() const { return bt_->world; }

// Gives the Bullet body even while it is out of the world. The link test rejects parts bound to
// another world, and those already unbound, whose binding was reset.
btRigidBody* PhysicsWorld::bodyOf(const RigidBody& part) const {
  if (part.physics.link != this || part.physics.slot < 0) return nullptr;
  return bodies_[size_t(part.physics.slot)].body.get();
}

RigidBody* PhysicsWorld::partOf(const btCollisionObject* object) const {
  if (!object || object->getUserIndex2() != kBodyTag) return nullptr;
  int slot = object->getUserIndex();
  if (slot < 0 || size_t(slot) >= bodies_.size()) return nullptr;
  return bodies_[size_t(slot)].part;
}

// Answers for colliders that stand as static bodies. One that belongs to a rigid body is a child
// of a compound tagged kBodyTag, so a hit on it gives null here and is found through partOf.
Collider* PhysicsWorld::staticColliderOf(const btCollisionObject* object) const {
  if (!object || object->getUserIndex2() != kStaticTag) return nullptr;
  int slot = object->getUserIndex();
  if (slot < 0 || size_t(slot) >= shapes_.size()) return nullptr;
  return shapes_[size_t(slot)].part;
}

const SceneObject* PhysicsWorld::staticObjectOf(const btCollisionObject* object) const {
  const Collider* c = staticColliderOf(object);
  return c ? &c->object() : nullptr;
}

// Tests the ray against the static ground alone, walking groundSolids_ instead of searching the
// broadphase tree. Hits go to the callback as from Bullet's own ray test. The two ends must
// differ, because the direction is normalised.
void PhysicsWorld::rayTestGround(const btVector3& from, const btVector3& to,
                                 btCollisionWorld::RayResultCallback& ray) const {
  // The ray as Bullet's own ray test sets it up (btSingleRayCallback).
  btVector3 dir = (to - from).normalized();
  btVector3 inverse;
  unsigned int signs[3];
  for (int i = 0; i < 3; ++i) {
    // An axis the ray does not move along gets a huge number in place of a division by zero, which
    // the box test expects.
    inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
    signs[i] = inverse[i] < btScalar(0);
  }
  // The ray's length, the far limit for the box test. From (0, 10, 0) to (0, -10, 0) the direction
  // is (0, -1, 0) and this is 20.
  btScalar lambdaMax = dir.dot(to - from);
  btTransform fromT, toT;
  fromT.setIdentity();
  fromT.setOrigin(from);
  toT.setIdentity();
  toT.setOrigin(to);
  for (int slot : groundSolids_) {
    // A hit at fraction 0 is at the very start of the ray, and no other solid can be nearer.
    if (ray.m_closestHitFraction == btScalar(0)) return;
    btRigidBody* solid = shapes_[size_t(slot)].solid.get();
    if (!solid || !solid->isInWorld()) continue;
    // The cast holds because the world's broadphase is a btDbvtBroadphase, whose handles are
    // btDbvtProxy. The leaf's box is current only if moved solids had updateSingleAabb called,
    // since sleeping ones are not refreshed by the step.
    auto* proxy = static_cast<btDbvtProxy*>(solid->getBroadphaseHandle());
    if (!proxy || !proxy->leaf) continue;
    // The broadphase's own test of the ray against the leaf's box, then the callback's.
    btVector3 bounds[2] = {proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs()};
    btScalar tmin = 1, lambdaMin = 0;
    if (!btRayAabb2(from, inverse, signs, bounds, tmin, lambdaMin, lambdaMax) || !ray.needsCollision(proxy)) continue;
    btCollisionWorld::rayTestSingle(fromT, toT, solid, solid->getCollisionShape(), solid->getWorldTransform(), ray);
  }
}

// -- binding --------------------------------------------------------------------------------

void PhysicsWorld::bindParts() {
  // The first pass makes the records and hands out slots. Links between records come in later
  // passes, because a collider's body may have no slot until the whole scene has been walked.
  for (SceneObject* o : scene_.objectsInOrder()) {
    const auto& parts = o->parts();
    for (size_t i = 0; i < parts.size(); ++i) {
      Part* p = parts[i].get();
      // Sorts by object first, then by part: object order 3, part 2 gives 3 * 1048576 + 2 =
      // 3145730. The part index has to stay below 1048576 or it would run into the object's bits.
      uint64_t order = (uint64_t(o->order()) << 20) | uint64_t(i);
      if (auto* rb = partAs<RigidBody>(p)) {
        BodyRec b;
        b.part = rb;
        b.handle = rb->handle();
        b.scripts = scriptsOn(*o);
        // The slot is the size before the push, so this must come ahead of push_back.
        rb->physics = {this, int32_t(bodies_.size())};
        bodies_.push_back(std::move(b));
        continue;
      }
      // A box collider sets neither partKind nor kind below and relies on the record's defaults.
      ShapeRec s;
      if (auto* bc = partAs<BoxCollider>(p)) {
        s.part = bc;
        bc->physics = {this, int32_t(shapes_.size())};
      } else if (auto* tv = partAs<TriggerVolume>(p)) {
        s.part = tv;
        s.partKind = ShapePart::TriggerVolume;
        s.trigger = true;
        s.kind = tv->isSphere() ? ShapeKind::Sphere : ShapeKind::Box;
        tv->physics = {this, int32_t(shapes_.size())};
      } else if (auto* hf = partAs<HeightField>(p)) {
        s.part = hf;
        s.partKind = ShapePart::HeightField;
        s.kind = ShapeKind::Heights;
        hf->physics = {this, int32_t(shapes_.size())};
      } else {
        continue;
      }
      s.handle = p->handle();
      s.order = order;
      s.scripts = scriptsOn(*o);
      int layer = int(s.part->layer);
      // A layer outside the table counts as a prop, so that groupOf is not asked about a value it
      // has no entry for.
      s.group = layer >= 0 && layer < physics::kLayerCount ? physics::groupOf(s.part->layer) : physics::kGroupProp;
      shapes_.push_back(std::move(s));
    }
  }

  // Each collider and volume belongs to the nearest body on its object or above it; a
  // height field is always static ground.
  auto nearestBody = [](const SceneObject* o) -> int {
    // Starts at the object itself, so a body on the collider's own object wins over one further
    // up; -1 means no body at all.
    for (; o; o = o->parent())
      if (auto* rb = o->tryPart<RigidBody>()) return rb->physics.slot;
    return -1;
  };
  for (size_t i = 0; i < shapes_.size(); ++i) {
    ShapeRec& s = shapes_[i];
    int body = nearestBody(&s.part->object());
    if (body < 0) continue;
    // carried also takes volumes and height fields: writeBack marks them all when the body moves.
    // colliders holds just the solid shapes that make up the compound.
    bodies_[size_t(body)].carried.push_back(int(i));
    // Its body stays unset, so a height field below a body still gets a static solid of its own,
    // and is moved along through carried.
    if (s.kind == ShapeKind::Heights) continue;
    s.body = body;
    if (!s.trigger) bodies_[size_t(body)].colliders.push_back(int(i));
  }
  for (size_t i = 0; i < shapes_.size(); ++i)
    if (!shapes_[i].trigger && shapes_[i].body < 0 && shapes_[i].group == physics::kGroupGround)
      groundSolids_.push_back(int(i));
  // The search starts at the parent, since from its own object a body would find itself.
  for (size_t i = 0; i < bodies_.size(); ++i) {
    int outer = nearestBody(bodies_[i].part->object().parent());
    if (outer >= 0) bodies_[size_t(outer)].carriedBodies.push_back(int(i));
  }

  for (size_t i = 0; i < bodies_.size(); ++i) {
    BodyRec& b = bodies_[i];
    // The body collides as its main collider: the first on its own object, else its first.
    Layer layer = Layer::Prop;
    const ShapeRec* main = nullptr;
    // Example: with colliders on a child, then two on the body's own object, the child's is taken
    // first, the first own one replaces it, and the second own one does not.
    for (int c : b.colliders) {
      const ShapeRec& s = shapes_[size_t(c)];
      if (!main || (&s.part->object() == &b.part->object() && &main->part->object() != &b.part->object())) main = &s;
    }
    if (main && int(main->part->layer) >= 0 && int(main->part->layer) < physics::kLayerCount) layer = main->part->layer;
    b.group = physics::groupOf(layer);
    b.mask = physics::solidMaskOf(layer);
    // No tree over the children, and room for one to start with. It stays empty until colliders
    // become present and rebuildCompound fills it.
    b.compound = std::make_unique<btCompoundShape>(false, 1);
    b.kinematic = b.part->kinematic;
    // An unusable mass becomes 1 here without a report. The part still holds the bad value, so the
    // next applyFieldEdits sees the difference, reports it and writes 1 back to the part.
    b.mass = std::isfinite(b.part->mass) && b.part->mass > 0 ? b.part->mass : 1;
    // No motion state is given: poses are set on the body and read from it directly, by
    // followObject, teleport and writeBack.
    btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0 : b.mass, nullptr, b.compound.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(int(i));
    b.body->setUserIndex2(kBodyTag);
  }
}

void PhysicsWorld::buildWatches() {
  // Maps a parent to its index in watches_, so siblings share one watch and a moved parent is
  // checked once for all of them.
  std::map<const SceneObject*, size_t> byParent;
  auto watchOf = [&](const SceneObject* parent) -> Watch& {
    // The index is the size before the push. The reference returned is good until the next push
    // into watches_, so callers use it at once.
    auto [it, fresh] = byParent.try_emplace(parent, watches_.size());
    if (fresh) {
      (void)parent->position();  // a kept pose: its next move, or its parents', shows in its stamp
      watches_.push_back({parent, parent->worldPoseStamp(), {}, {}});
    }
    return watches_[it->second];
  };
  for (size_t i = 0; i < shapes_.size(); ++i)
    if (const SceneObject* parent = shapes_[i].part->object().parent()) watchOf(parent).shapes.push_back(int(i));
  for (size_t i = 0; i < bodies_.size(); ++i)
    if (const SceneObject* parent = bodies_[i].part->object().parent()) watchOf(parent).bodies.push_back(int(i));
}

// Runs once; later calls do nothing. With bound_ false, step and the record lookups do nothing
// either.
void PhysicsWorld::unbind() {
  if (!bound_) return;
  bound_ = false;
  for (auto& b : bodies_) b.part->physics = {};
  for (auto& s : shapes_) bindingOf(s) = {};
}

// Null for a part of another world or after unbinding. The pointer goes into bodies_ itself, so
// callers can recover the slot by subtraction.
BodyRec* PhysicsWorld::bodyRec(const RigidBody& part) {
  if (!bound_ || part.physics.link != this || part.physics.slot < 0) return nullptr;
  return &bodies_[size_t(part.physics.slot)];
}

ShapeRec* PhysicsWorld::shapeRec(int32_t slot) {
  if (!bound_ || slot < 0 || size_t(slot) >= shapes_.size()) return nullptr;
  return &shapes_[size_t(slot)];
}

// The flag keeps a slot in the list at most once, however many writes arrive before the next sync;
// syncShape clears it.
void PhysicsWorld::markShape(int slot) {
  ShapeRec& s = shapes_[size_t(slot)];
  if (s.dirty) return;
  s.dirty = true;
  dirtyShapes_.push_back(slot);
}

void PhysicsWorld::markBody(int slot) {
  BodyRec& b = bodies_[size_t(slot)];
  if (b.dirty) return;
  b.dirty = true;
  dirtyBodies_.push_back(slot);
}

// The flag belongs to the record, not to the kind of fault: after its first report a record stays
// silent, so a bad pose repeated at each step does not flood the log.
void PhysicsWorld::contentFault(bool& faulted, const SceneObject& object, const char* what) {
  if (faulted) return;
  faulted = true;
  reportContentFault(std::string(what) + " on '" + object.path() + "'; it stays as it was");
}

// -- the parts' calls -----------------------------------------------------------------------

void PhysicsWorld::colliderPresenceChanged(int32_t slot) {
  if (ShapeRec* s = shapeRec(slot)) updateShapePresence(*s);
}

void PhysicsWorld::colliderPoseWritten(int32_t slot) {
  // Deferred, so that several writes between two steps cost one refresh.
  if (shapeRec(slot)) markShape(slot);
}

void PhysicsWorld::colliderShapeChanged(int32_t slot) {
  if (shapeRec(slot)) markShape(slot);
}

void PhysicsWorld::bodyPresenceChanged(RigidBody& body) {
  if (BodyRec* b = bodyRec(body)) updateBodyPresence(*b);
}

void PhysicsWorld::bodyPoseWritten(RigidBody& body) {
  BodyRec* b = bodyRec(body);
  if (!b || !b->inWorld) return;  // placed where its object is when it comes back
  // A kinematic body waits for the step, where its move from the old pose becomes a velocity that
  // pushes others. A dynamic one is placed at once and comes to rest.
  if (b->kinematic) markBody(int(b - bodies_.data()));
  else teleport(*b);
}

void PhysicsWorld::kinematicChanged(RigidBody& body) {
  // Goes by the part's current fields, so a mass edited at the same time is taken over too.
  if (BodyRec* b = bodyRec(body)) applyFieldEdits(*b);
}

Vec3 PhysicsWorld::velocity(const RigidBody& body) const {
  btRigidBody* r = bodyOf(body);
  return r ? fromBt(r->getLinearVelocity()) : Vec3{};
}

void PhysicsWorld::setVelocity(RigidBody& body, Vec3 v) {
  BodyRec* b = bodyRec(body);
  // Bullet derives a kinematic body's velocity from its motion between steps, so a value set here
  // would be overwritten.
  if (!b || b->kinematic) return;
  b->body->setLinearVelocity(toBt(v));
  // A sleeping body would otherwise keep the new velocity without moving.
  if (b->inWorld) b->body->activate(true);
}

Vec3 PhysicsWorld::angularVelocity(const RigidBody& body) const {
  btRigidBody* r = bodyOf(body);
  return r ? fromBt(r->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::setAngularVelocity(RigidBody& body, Vec3 w) {
  BodyRec* b = bodyRec(body);
  if (!b || b->kinematic) return;
  b->body->setAngularVelocity(toBt(w));
  if (b->inWorld) b->body->activate(true);
}

// -- bodies ---------------------------------------------------------------------------------

namespace {

// Call it after the world transform is set: the last line copies that transform as the
// interpolation pose. Bullet measures kinematic velocity from the interpolation pose to the
// current one, so a stale copy would turn a placement into a sudden push.
void zeroMotion(btRigidBody& r) {
  r.setLinearVelocity(btVector3(0, 0, 0));
  r.setAngularVelocity(btVector3(0, 0, 0));
  r.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  r.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  r.clearForces();
  r.setInterpolationWorldTransform(r.getWorldTransform());
}

btVector3 inertiaOf(const btCompoundShape& shape, btScalar mass) {
  // Without children there is no box to take the inertia from, and zero would mean that the body
  // cannot turn. Mass 2 gives (2, 2, 2).
  if (shape.getNumChildShapes() == 0) return btVector3(mass, mass, mass);
  btVector3 inertia(0, 0, 0);
  shape.calculateLocalInertia(mass, inertia);
  return inertia;
}

// Flags and mass for the body's mode. Bullet files a body with mass 0 as static (and
// never simulates it again), so a kinematic body keeps only the kinematic flag.
void configure(btRigidBody& r, const btCompoundShape& shape, bool kinematic, btScalar mass) {
  if (kinematic) {
    // setMassProps with 0 raises the static flag, so the flags have to be corrected after it, not
    // before.
    r.setMassProps(0, btVector3(0, 0, 0));
    r.setCollisionFlags((r.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                        btCollisionObject::CF_KINEMATIC_OBJECT);
    // Must not fall asleep: with forced box updates off, Bullet refreshes the boxes of active
    // objects only, and followObject relies on that.
    r.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    r.setMassProps(mass, inertiaOf(shape, mass));
    // Forced, because a plain setActivationState does not leave DISABLE_DEACTIVATION, the state a
    // kinematic body was in.
    r.forceActivationState(ACTIVE_TAG);
    r.setDeactivationTime(0);
  }
  r.updateInertiaTensor();
  zeroMotion(r);
}

}  // namespace

// Does nothing when the state already fits. If addBody refuses the pose, inWorld stays false and
// the next presence call tries again.
void PhysicsWorld::updateBodyPresence(BodyRec& b) {
  bool want = b.part->object().activeInHierarchy();
  if (want && !b.inWorld) addBody(b);
  else if (!want && b.inWorld) removeBody(b);
}

void PhysicsWorld::addBody(BodyRec& b) {
  btTransform t;
  if (!objectPose(b.part->object(), t)) {
    contentFault(b.faulted, b.part->object(), "a body placed at a non-finite pose");
    return;
  }
  btRigidBody& r = *b.body;
  r.setWorldTransform(t);
  b.lastGood = t;
  // The mode is read afresh, but a changed mass waits for applyFieldEdits, which validates it.
  b.kinematic = b.part->kinematic;
  r.setDamping(std::clamp(b.part->linearDamping, 0.0f, 1.0f), std::clamp(b.part->angularDamping, 0.0f, 1.0f));
  // Comes after the transform, which the world inertia and the interpolation pose are taken from,
  // and before the add, because Bullet sorts the body into its lists by these flags.
  configure(r, *b.compound, b.kinematic, b.mass);
  bt_->world.addRigidBody(&r, b.group, b.mask);
  b.inWorld = true;
}

// The Bullet body and its compound are kept for the next addBody; only its motion is lost.
void PhysicsWorld::removeBody(BodyRec& b) {
  bt_->world.removeRigidBody(b.body.get());
  zeroMotion(*b.body);
  b.inWorld = false;
}

void PhysicsWorld::applyKinematic(BodyRec& b) {
  b.kinematic = b.part->kinematic;
  btRigidBody& r = *b.body;
  // A body switched in place keeps its broadphase entry but Bullet's lists (static, moving)
  // would go stale: take it out, change it, put it back with the same group and mask.
  if (b.inWorld) bt_->world.removeRigidBody(&r);
  configure(r, *b.compound, b.kinematic, b.mass);
  // Adding it anew also makes fresh pairs, so PairsThatPush judges by the new flags, and gives a
  // body turned dynamic the world's gravity.
  if (b.inWorld) bt_->world.addRigidBody(&r, b.group, b.mask);
}

void PhysicsWorld::applyFieldEdits(BodyRec& b) {
  RigidBody& p = *b.part;
  // The mode goes first, so the mass branch below already sees the new one.
  if (p.kinematic != b.kinematic) applyKinematic(b);
  if (p.mass != b.mass) {
    // NaN differs from every number, so it always gets past the comparison above and is caught
    // here. The part then gets back the last accepted mass.
    if (!std::isfinite(p.mass) || !(p.mass > 0)) {
      contentFault(b.faulted, p.object(), "a body given a mass that is not above 0");
      p.mass = b.mass;
    } else {
      b.mass = p.mass;
      // A kinematic body just remembers its mass; configure applies it when the body turns
      // dynamic.
      if (!b.kinematic) {
        b.body->setMassProps(b.mass, inertiaOf(*b.compound, b.mass));
        b.body->updateInertiaTensor();
      }
    }
  }
}

// Refills the compound from the body's colliders. Each present shape needs a current local pose,
// so refreshShape must have run for it first.
void PhysicsWorld::rebuildCompound(BodyRec& b) {
  btCompoundShape& c = *b.compound;
  while (c.getNumChildShapes() > 0) c.removeChildShapeByIndex(c.getNumChildShapes() - 1);
  for (int slot : b.colliders) {
    ShapeRec& s = shapes_[size_t(slot)];
    s.compoundIndex = -1;
    if (!s.present || !s.shape) continue;
    // Counts only what was added: if the second of three colliders is absent, their indices are 0,
    // -1 and 1. refreshShape uses the index to move a single child.
    s.compoundIndex = c.getNumChildShapes();
    c.addChildShape(s.local, s.shape.get());
  }
  // Adding a child only grows the box; this shrinks it again after a child has gone.
  c.recalculateLocalAabb();
  if (!b.kinematic) {
    b.body->setMassProps(b.mass, inertiaOf(c, b.mass));
    b.body->updateInertiaTensor();
  }
  if (b.inWorld) {
    bt_->world.updateSingleAabb(b.body.get());
    // Drops the collision data cached for the old set of children, so the next step starts afresh
    // with the new one.
    bt_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &bt_->dispatcher);
    b.body->activate(true);
  }
}

void PhysicsWorld::teleport(BodyRec& b) {
  btTransform t;
  if (!objectPose(b.part->object(), t)) {
    contentFault(b.faulted, b.part->object(), "a body moved to a non-finite pose");
    // The body owns its object's pose: put the object back where the body is.
    b.part->object().setPoseFromPhysics(fromBt(b.lastGood.getOrigin()), fromBt(b.lastGood.getRotation()));
    return;
  }
  btRigidBody& r = *b.body;
  r.setWorldTransform(t);
  zeroMotion(r);
  b.lastGood = t;
  // Needed at once: a sleeping body's box is not refreshed by the step, and queries before then
  // would look in the old place.
  bt_->world.updateSingleAabb(&r);
  r.activate(true);
}

// Leaves the interpolation pose behind, so Bullet sees the move as a velocity: 0.1 in one step
// pushes at 0.1 / kStepSeconds. On a non-finite pose the body stays put and the object is left
// alone, unlike in teleport.
void PhysicsWorld::followObject(BodyRec& b) {
  btTransform t;
  if (!objectPose(b.part->object(), t)) {
    contentFault(b.faulted, b.part->object(), "a kinematic body moved to a non-finite pose");
    return;
  }
  btRigidBody& r = *b.body;
  // Taken before the transform is overwritten. Beyond the limit both poses are made equal, which
  // gives a velocity of zero.
  btVector3 jump = t.getOrigin() - r.getWorldTransform().getOrigin();
  r.setWorldTransform(t);
  if (jump.length2() > kKinematicJump * kKinematicJump) r.setInterpolationWorldTransform(t);
  b.lastGood = t;
}

void PhysicsWorld::writeBack(BodyRec& b) {
  btRigidBody& r = *b.body;
  // The squared speed also catches velocities so large that their square overflows.
  if (!finite(r.getWorldTransform()) || !std::isfinite(r.getLinearVelocity().length2())) {
    contentFault(b.faulted, b.part->object(), "a body whose motion became non-finite");
    r.setWorldTransform(b.lastGood);
    zeroMotion(r);
    bt_->world.updateSingleAabb(&r);
  } else {
    b.lastGood = r.getWorldTransform();
  }
  // Both branches end with lastGood equal to the body's transform, so the object always gets a
  // finite pose.
  b.part->object().setPoseFromPhysics(fromBt(b.lastGood.getOrigin()), fromBt(b.lastGood.getRotation()));
  // Marked shapes are refreshed by the second sync of the same step. Marked bodies wait for the
  // next step, since this one has already emptied its body list.
  for (int s : b.carried) markShape(s);
  for (int k : b.carriedBodies) markBody(k);
}

// -- shapes ---------------------------------------------------------------------------------

bool PhysicsWorld::refreshShape(ShapeRec& s) {
  // Recomputes a shape from its object. False means the input was refused and the last accepted
  // geometry stands; true means s.world is new and the trigger system has to be told, which is the
  // callers' job.
  Collider& part = *s.part;
  SceneObject& o = part.object();
  btTransform pose;
  if (!objectPose(o, pose) || !isFinite(o.localScale())) {
    contentFault(s.faulted, o, "a collider moved to a non-finite pose");
    return false;
  }
  Vec3 scale = absScale(o.localScale());
  Vec3 size{}, centre{};
  float radius = 0;
  if (s.partKind == ShapePart::BoxCollider) {
    auto* bc = static_cast<BoxCollider*>(&part);
    size = bc->size;
    centre = bc->centre;
  } else if (s.partKind == ShapePart::TriggerVolume) {
    auto* tv = static_cast<TriggerVolume*>(&part);
    // Read each time, so a volume may change between sphere and box after binding.
    s.kind = tv->isSphere() ? ShapeKind::Sphere : ShapeKind::Box;
    size = tv->size;
    centre = tv->centre;
    radius = tv->radius;
  }
  if (!sizeOk(size) || !isFinite(centre) || !std::isfinite(radius) || radius < 0) {
    contentFault(s.faulted, o, "a collider given a non-finite or negative size");
    return false;
  }
  // Signed scale here: a centre at x = 1 under a scale of -2 lies at -2, while the extents use 2.
  Vec3 c{centre.x * o.localScale().x, centre.y * o.localScale().y, centre.z * o.localScale().z};
  btMatrix3x3 axes(pose.getRotation());

  // A new centre or pose is not a reason to rebuild, it only moves the shape.
  bool rebuild = !s.valid || size != s.size || scale != s.scale;
  // A replaced shape stays alive until Bullet no longer points at it (end of this call).
  std::unique_ptr<btCollisionShape> retired;
  switch (s.kind) {
    case ShapeKind::Box: {
      btVector3 half(0.5f * size.x * scale.x, 0.5f * size.y * scale.y, 0.5f * size.z * scale.z);
      s.world = worldBox(pose.getOrigin() + axes * toBt(c), axes, half);
      // Volumes get no Bullet shape; their world box is enough.
      if (!s.trigger && rebuild) {
        retired = std::move(s.shape);
        s.shape = makeBox(half);
      }
      break;
    }
    case ShapeKind::Sphere:
      // A sphere stays round under uneven scale by taking the largest: radius 0.5 under (1, 2, 1)
      // becomes 1.
      s.world = worldSphere(pose.getOrigin() + axes * toBt(c), radius * std::max({scale.x, scale.y, scale.z}));
      break;
    case ShapeKind::Heights: {
      auto& hf = static_cast<HeightField&>(part);
      // The grid and its Bullet shape are made once, on the first accepted refresh; later
      // refreshes only place them.
      if (!s.grid) {
        if (!hf.problem().empty()) {
          contentFault(s.faulted, o, "a height field with a bad grid");
          return false;
        }
        auto g = std::make_unique<HeightGrid>();
        g->columns = hf.columns;
        g->rows = hf.rows;
        g->cell = hf.cellSize;
        g->samples = hf.heights.items();
        auto [lo, hi] = std::minmax_element(g->samples.begin(), g->samples.end());
        g->lowest = *lo;
        g->highest = *hi;
        s.grid = std::move(g);
        // Bullet keeps a pointer to the samples, so the grid must live as long as the shape and
        // its samples must not be reallocated. The 1 makes y the up axis.
        auto shape = std::make_unique<btHeightfieldTerrainShape>(s.grid->columns, s.grid->rows, s.grid->samples.data(),
                                                                  s.grid->lowest, s.grid->highest, 1, false);
        // Bullet spaces samples one unit apart; this stretches the cells sideways and leaves the
        // heights alone.
        shape->setLocalScaling(btVector3(s.grid->cell, 1, s.grid->cell));
        // The heights' range per two by two cells: a ray (a wheel, a camera's sight line)
        // passes over the chunks it stays above without testing their triangles.
        shape->buildAccelerator(2);
        s.shape = std::move(shape);
      }
      s.world = worldHeights(pose.getOrigin(), axes, *s.grid);
      // The shape object never changes after the first time, so a solid in the world just needs
      // moving.
      rebuild = false;
      break;
    }
  }
  ++s.worldChanges;
  s.size = size;
  s.centre = centre;
  s.scale = scale;
  s.radius = radius;
  s.valid = true;

  // Where the solid shape sits: relative to its body, or in the world for static ones.
  btTransform shapePose(axes, s.world.centre);
  if (s.kind == ShapeKind::Heights) {
    // Bullet centres a height field on the middle of its height range. With heights from 10 to 30
    // the shape has to be raised by 20 for the samples to sit at their real heights.
    btScalar mid = btScalar(0.5) * (s.grid->lowest + s.grid->highest);
    shapePose.setOrigin(pose.getOrigin() + axes * btVector3(0, mid, 0));
  }
  if (s.trigger) return true;
  if (s.body >= 0) {
    BodyRec& b = bodies_[size_t(s.body)];
    // A collider moves against its body only through a pose write below the body's
    // object, or a new centre or scale: its body's own motion (every write-back) leaves
    // it where it is in the compound, and Bullet moves the compound's box itself.
    const uint64_t writes = o.poseVersion() - b.part->object().poseVersion();
    bool moved = false;
    // The difference cancels writes that raise both versions alike: 12 - 9 = 3 is still 3 after
    // the body moves and they read 13 and 10. The centre is compared because it can change without
    // a pose write.
    if (!s.localKnown || writes != s.localWrites || c != s.localCentre) {
      btTransform bodyPose;
      if (!objectPose(b.part->object(), bodyPose)) return true;
      // Example without rotation: a body at x = 10 and a shape at x = 12 give a local x of 2.
      btTransform local = bodyPose.inverse() * shapePose;
      moved = !nearlySame(local, s.local);
      s.local = local;
      s.localWrites = writes;
      s.localCentre = c;
      s.localKnown = true;
    }
    // While a shape is just becoming present this is still false, and updateShapePresence rebuilds
    // the compound itself afterwards.
    if (s.present && rebuild) rebuildCompound(b);
    else if (s.present && moved && s.compoundIndex >= 0) {
      b.compound->updateChildTransform(s.compoundIndex, s.local, true);
      if (b.inWorld) {
        bt_->world.updateSingleAabb(b.body.get());
        b.body->activate(true);
      }
    }
  } else {
    s.local = shapePose;  // where its static body stands
    if (s.solid && s.solid->isInWorld()) {
      if (rebuild) {
        // Taken out before the swap, so Bullet drops the contacts it cached for the old shape,
        // which is freed when this call ends.
        bt_->world.removeRigidBody(s.solid.get());
        s.solid->setCollisionShape(s.shape.get());
        s.solid->setWorldTransform(shapePose);
        addSolid(s);
      } else {
        s.solid->setWorldTransform(shapePose);
        // The solid sleeps, so nothing else would refresh its box.
        bt_->world.updateSingleAabb(s.solid.get());
      }
    }
  }
  return true;
}

void PhysicsWorld::addSolid(ShapeRec& s) {
  if (!s.solid) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.shape.get());
    s.solid = std::make_unique<btRigidBody>(info);
    // The slot comes from the address, so s must be an element of shapes_, not a copy.
    s.solid->setUserIndex(int(&s - shapes_.data()));
    s.solid->setUserIndex2(kStaticTag);
  }
  // Set again for a solid that already existed: a refresh while it was out of the world may have
  // replaced its shape and pose.
  s.solid->setCollisionShape(s.shape.get());
  s.solid->setWorldTransform(s.local);
  int layer = int(s.part->layer);
  Layer l = layer >= 0 && layer < physics::kLayerCount ? s.part->layer : Layer::Prop;
  bt_->world.addRigidBody(s.solid.get(), s.group, physics::solidMaskOf(l));
  // Asleep, so Bullet does not recompute its box every step (we do when it moves).
  s.solid->forceActivationState(ISLAND_SLEEPING);
}

// The static body itself is kept for the next addSolid.
void PhysicsWorld::removeSolid(ShapeRec& s) {
  if (s.solid && s.solid->isInWorld()) bt_->world.removeRigidBody(s.solid.get());
}

void PhysicsWorld::updateShapePresence(ShapeRec& s) {
  bool want = s.part->activeAndEnabled();
  int slot = int(&s - shapes_.data());
  if (want == s.present) return;
  if (want) {
    // A refused shape stays absent, and syncShape skips absent ones, so it is tried again at the
    // next presence call.
    if (!refreshShape(s)) return;
    // Has to be set before the rebuild, which leaves out shapes that are not present.
    s.present = true;
    triggers_->insert(slot);
    if (s.trigger) return;
    if (s.body >= 0) rebuildCompound(bodies_[size_t(s.body)]);
    else addSolid(s);
  } else {
    s.present = false;
    triggers_->remove(slot);
    if (s.trigger) return;
    if (s.body >= 0) rebuildCompound(bodies_[size_t(s.body)]);
    else removeSolid(s);
  }
}

void PhysicsWorld::syncShape(ShapeRec& s) {
  s.dirty = false;
  // Nothing is lost by dropping the mark: an absent shape is refreshed in full when it comes back.
  if (!s.present) return;
  if (refreshShape(s)) triggers_->move(int(&s - shapes_.data()));
}

void PhysicsWorld::pollWatches() {
  // A watched parent's stamp moves on when a write to it or above it leaves its kept pose
  // stale; reading the pose again keeps the next write showing.
  for (Watch& w : watches_) {
    const uint32_t v = w.object->worldPoseStamp();
    // Compared for difference, not for order, so a stamp that wraps round still shows a change.
    if (v == w.version) continue;
    (void)w.object->position();
    w.version = v;
    for (int s : w.shapes) markShape(s);
    for (int b : w.bodies) markBody(b);
  }
}

// -- the step -------------------------------------------------------------------------------

void PhysicsWorld::step(const std::vector<PhysicsObserver*>& observers) {
  if (!bound_) return;
  FaultScope scope(currentFaultLog(), nullptr, "physics step");
  // Moves made further up the hierarchy are turned into marks first, so the passes below handle
  // them in this same step.
  pollWatches();
  for (auto& b : bodies_) applyFieldEdits(b);

  // 1. Kinematic bodies, bodiless colliders and volumes follow their objects.
  std::vector<int> bodies;
  // The list is swapped out, so marks made during the step, such as those of writeBack, collect
  // for the next one.
  bodies.swap(dirtyBodies_);
  for (int i : bodies) {
    BodyRec& b = bodies_[size_t(i)];
    b.dirty = false;
    // Marks on dynamic or absent bodies are simply dropped: a dynamic body owns its pose, and an
    // absent one is placed by addBody.
    if (b.inWorld && b.kinematic) followObject(b);
  }
  auto syncShapes = [this] {
    std::vector<int> shapes;
    shapes.swap(dirtyShapes_);
    for (int i : shapes) syncShape(shapes_[size_t(i)]);
  };
  // Before simulating, so compounds and static solids already stand where their objects are.
  syncShapes();

  // 2-3. Simulate one step.
  for (auto* o : observers) o->beforeStep(*this);
  // With 0 as the substep limit Bullet takes exactly one step of the full length and keeps no
  // left-over time.
  bt_->world.stepSimulation(kStepSeconds, 0, kStepSeconds);

  // 4. Moving dynamic bodies write their pose back; what they carry follows.
  for (auto& b : bodies_)
    if (b.inWorld && !b.kinematic && b.body->isActive()) writeBack(b);
  // Brings carried volumes, colliders and height fields to the poses just written, so observers
  // and trigger events see where things are after the step.
  syncShapes();
  for (auto* o : observers) o->afterStep(*this);

  // 6. Trigger events.
  triggers_->update(scene_);
}

}  // namespace terminus
