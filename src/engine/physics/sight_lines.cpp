#include "engine/physics/sight_lines.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/collision_groups.h"
#include "engine/physics/physics_kit.h"
#include "engine/physics/physics_world.h"
#include "platform/camera.h"
#include "platform/chase_camera.h"
#include "platform/path_mover.h"
#include "platform/renderer.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"

namespace terminus {

namespace {

/// Meshes re-read per refresh(): the bus level's few thousand are all seen within a second.
constexpr size_t kRefreshSlice = 64;

/// Half the box round a renderer's shape, in its object's frame (before the object's scale).
Vec3 halfShape(const Renderer& r) {
  Vec3 s = r.size;
  switch (r.shape) {
    case Shape::Plane: return {s.x / 2, 0, s.z / 2};
    case Shape::Sphere: return {s.x / 2, s.x / 2, s.x / 2};
    case Shape::Cylinder:
    case Shape::Cone: return {s.x / 2, s.y / 2, s.x / 2};
    case Shape::Capsule: return {s.x / 2, std::max(s.x, s.y) / 2, s.x / 2};
    case Shape::Box:
    case Shape::Wedge: break;
  }
  return s / 2;
}

/// Carried by something that moves on its own: a body, a path mover, a camera rig.
bool moving(const SceneObject& o) {
  for (const SceneObject* at = &o; at; at = at->parent())
    if (at->tryPart<RigidBody>() || at->tryPart<PathMover>() || at->tryPart<ChaseCamera>() || at->tryPart<Camera>())
      return true;
  return false;
}

/// Where the segment a + t (b - a), t in [0, 1], enters the box of half extents `half`
/// (in the box's frame); none when it misses or starts inside.
std::optional<float> enterBox(Vec3 a, Vec3 b, Vec3 half) {
  float enter = 0, leave = 1;
  bool inside = true;
  const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z}, h[3] = {half.x, half.y, half.z};
  for (int i = 0; i < 3; ++i) {
    float d = to[i] - from[i];
    if (from[i] < -h[i] || from[i] > h[i]) inside = false;
    if (std::fabs(d) < 1e-9f) {
      if (from[i] < -h[i] || from[i] > h[i]) return std::nullopt;
      continue;
    }
    float t0 = (-h[i] - from[i]) / d, t1 = (h[i] - from[i]) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return std::nullopt;
  }
  if (inside) return std::nullopt;
  return enter;
}

/// Static solids of the scenery layers only: bodies (vehicles, traffic, rocks) are not scenery.
struct StaticSweep : btCollisionWorld::ClosestConvexResultCallback {
  StaticSweep(const PhysicsWorld& w, const btVector3& a, const btVector3& b, const SceneObject* skip)
      : ClosestConvexResultCallback(a, b), world(w), ignore(skip) {
    m_collisionFilterGroup = physics::kGroupQuery;
    m_collisionFilterMask = physics::kGroupGround | physics::kGroupProp;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
    const SceneObject* o = world.staticObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return o && !(ignore && o->isWithin(*ignore));
  }
  const PhysicsWorld& world;
  const SceneObject* ignore;
};

struct StaticRay : btCollisionWorld::ClosestRayResultCallback {
  StaticRay(const PhysicsWorld& w, const btVector3& a, const btVector3& b, int mask, const SceneObject* skip)
      : ClosestRayResultCallback(a, b), world(w), ignore(skip) {
    m_collisionFilterGroup = physics::kGroupQuery;
    m_collisionFilterMask = mask;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    const SceneObject* o = world.staticObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return o && !(ignore && o->isWithin(*ignore));
  }
  const PhysicsWorld& world;
  const SceneObject* ignore;
};

/// A StaticRay that asks only whether anything is met: the first hit ends the test (a
/// closest fraction of 0 stops Bullet going on to the triangles and objects left).
struct AnyStaticRay : StaticRay {
  using StaticRay::StaticRay;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    StaticRay::addSingleResult(result, normalInWorldSpace);
    m_closestHitFraction = 0;
    return 0;
  }
};

}  // namespace

std::string SightHit::describe() const {
  if (!object) return {};
  return std::string(collider ? "collider '" : "mesh '") + object->path() + "'";
}

struct SightLines::Index {
  struct Entry {
    const Renderer* part = nullptr;
    const SceneObject* object = nullptr;
    btDbvtNode* leaf = nullptr;
    uint64_t version = 0;
    // The box as indexed: its middle, axes and half extents in world space.
    Vec3 centre{};
    Quat rotation{};
    Vec3 half{};
  };
  btDbvt tree;
  std::vector<Entry> entries;
};

SightLines::SightLines() : index_(std::make_unique<Index>()) {}
SightLines::~SightLines() = default;

int SightLines::meshCount() const { return int(index_->entries.size()); }

void SightLines::sceneStarted(const Scene& scene) {
  sceneEnding();
  for (SceneObject* o : scene.objectsInOrder()) {
    bool checked = false, carried = false;
    for (auto& p : o->parts()) {
      auto* r = partAs<const Renderer>(p.get());
      if (!r) continue;
      if (!checked) carried = moving(*o), checked = true;
      if (carried) break;
      Vec3 half = halfShape(*r);
      Vec3 scale = o->localScale();
      half = {std::fabs(half.x * scale.x), std::fabs(half.y * scale.y), std::fabs(half.z * scale.z)};
      if (!isFinite(half) || 2 * std::max({half.x, half.y, half.z}) < kSmallestMesh) continue;
      index_->entries.push_back({.part = r, .object = o, .half = half});
    }
  }
  for (size_t i = 0; i < index_->entries.size(); ++i) place(int(i));
  // Built one box at a time the tree is lopsided; rebuilt from the top, a ray crosses
  // fewer of its nodes. A cast meets the same boxes in another order, and its answer is the
  // least fraction met, whatever the order.
  index_->tree.optimizeTopDown(4);
  refreshAt_ = 0;
}

void SightLines::sceneEnding() {
  index_->tree.clear();
  index_->entries.clear();
}

void SightLines::place(int i) {
  Index::Entry& e = index_->entries[size_t(i)];
  e.version = e.object->poseVersion();
  e.object->worldPose(e.centre, e.rotation);
  // The world box round the turned box, grown by the widest ball a cast may sweep.
  Vec3 ext{};
  for (Vec3 axis : {Vec3::right() * e.half.x, Vec3::up() * e.half.y, Vec3::forward() * e.half.z}) {
    Vec3 w = e.rotation * axis;
    ext = ext + Vec3{std::fabs(w.x), std::fabs(w.y), std::fabs(w.z)};
  }
  ext = ext + Vec3{kMaxRadius, kMaxRadius, kMaxRadius};
  if (!isFinite(e.centre) || !isFinite(ext)) return;
  btDbvtVolume box = btDbvtVolume::FromMM(toBt(e.centre - ext), toBt(e.centre + ext));
  if (e.leaf) index_->tree.update(e.leaf, box);
  else e.leaf = index_->tree.insert(box, reinterpret_cast<void*>(uintptr_t(i)));
}

void SightLines::refresh() {
  auto& entries = index_->entries;
  if (entries.empty()) return;
  for (size_t n = 0; n < std::min(kRefreshSlice, entries.size()); ++n) {
    if (refreshAt_ >= entries.size()) refreshAt_ = 0;
    size_t i = refreshAt_++;
    if (entries[i].object->poseVersion() != entries[i].version) place(int(i));
  }
}

SightHit SightLines::cast(Vec3 from, Vec3 to, float radius, const SceneObject* ignore) const {
  SightHit best;
  radius = std::clamp(radius, 0.0f, kMaxRadius);
  if (!isFinite(from) || !isFinite(to)) return best;

  // Drawn meshes: the segment against each box grown by the radius.
  struct Visit : btDbvt::ICollide {
    const Index* index;
    Vec3 a, b;
    float r;
    const SceneObject* ignore;
    SightHit* best;
    void Process(const btDbvtNode* leaf) override {
      const Index::Entry& e = index->entries[size_t(reinterpret_cast<uintptr_t>(leaf->data))];
      if (!e.part->activeAndEnabled() || e.part->drawColor().a < 1) return;
      if (ignore && e.object->isWithin(*ignore)) return;
      Quat back = e.rotation.conjugate();
      auto t = enterBox(back * (a - e.centre), back * (b - e.centre), e.half + Vec3{r, r, r});
      if (t && *t < best->fraction) *best = {*t, e.object, false};
    }
  } visit;
  visit.index = index_.get();
  visit.a = from, visit.b = to, visit.r = radius, visit.ignore = ignore, visit.best = &best;
  if (index_->tree.m_root) btDbvt::rayTest(index_->tree.m_root, toBt(from), toBt(to), visit);

  // Static colliders: Bullet's sweep of a ball (or its ray for none).
  const PhysicsWorld* world = physics_ ? physics_->world() : nullptr;
  if (!world || distance(from, to) < 1e-6f) return best;
  btVector3 a = toBt(from), b = toBt(to);
  if (radius > 0) {
    btSphereShape ball(radius);
    StaticSweep sweep(*world, a, b, ignore);
    sweep.m_closestHitFraction = best.fraction;
    world->dynamics().convexSweepTest(&ball, btTransform(btQuaternion::getIdentity(), a),
                                      btTransform(btQuaternion::getIdentity(), b), sweep);
    if (sweep.hasHit() && float(sweep.m_closestHitFraction) < best.fraction)
      best = {float(sweep.m_closestHitFraction), world->staticObjectOf(sweep.m_hitCollisionObject), true};
  } else {
    StaticRay ray(*world, a, b, physics::kGroupGround | physics::kGroupProp, ignore);
    ray.m_closestHitFraction = best.fraction;
    world->dynamics().rayTest(a, b, ray);
    if (ray.hasHit() && float(ray.m_closestHitFraction) < best.fraction)
      best = {float(ray.m_closestHitFraction), world->staticObjectOf(ray.m_collisionObject), true};
  }
  return best;
}

bool SightLines::meetsGround(Vec3 from, Vec3 to) const {
  const PhysicsWorld* world = physics_ ? physics_->world() : nullptr;
  if (!world || !isFinite(from) || !isFinite(to)) return false;
  btVector3 a = toBt(from), b = toBt(to);
  AnyStaticRay ray(*world, a, b, physics::kGroupGround, nullptr);
  world->rayTestGround(a, b, ray);
  return ray.hasHit();
}

std::optional<float> SightLines::groundUnder(Vec3 at, float above, float below) const {
  const PhysicsWorld* world = physics_ ? physics_->world() : nullptr;
  if (!world || !isFinite(at)) return std::nullopt;
  btVector3 a = toBt(at + Vec3::up() * above), b = toBt(at - Vec3::up() * below);
  StaticRay ray(*world, a, b, physics::kGroupGround, nullptr);
  world->dynamics().rayTest(a, b, ray);
  if (!ray.hasHit()) return std::nullopt;
  return float(ray.m_hitPointWorld.y());
}

}  // namespace terminus
