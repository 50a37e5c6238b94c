#pragma once
// Engine internal: what the physics world keeps for each physics part of the running
// scene. Records live in vectors indexed by the part's PhysicsBinding::slot; they are made
// when the scene starts and never move afterwards (scenes create no parts at run time).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

namespace terminus {

class Collider;
class RigidBody;
class SceneObject;

class SceneScript;

enum class ShapeKind : uint8_t { Box, Sphere, Heights };
/// Which part a shape record stands for.
enum class ShapePart : uint8_t { BoxCollider, TriggerVolume, HeightField };

/// A height field's samples as last read (Bullet keeps a pointer into `samples`).
struct HeightGrid {
  int columns = 0;
  int rows = 0;
  float cell = 1;
  float lowest = 0;
  float highest = 0;
  std::vector<float> samples;  // row by row, row along +z, column along +x
};

/// A collider's or volume's shape in world space at its last good sync.
struct WorldShape {
  ShapeKind kind = ShapeKind::Box;
  btVector3 centre{0, 0, 0};                    // box and sphere middle; the grid's middle
  btMatrix3x3 axes = btMatrix3x3::getIdentity();  // columns: the shape's x, y, z in world
  btVector3 half{0, 0, 0};                      // box half extents; sphere radius in x
  btVector3 aabbMin{0, 0, 0};
  btVector3 aabbMax{0, 0, 0};
  const HeightGrid* grid = nullptr;             // heights only
};

/// A BoxCollider, TriggerVolume or HeightField.
struct ShapeRec {
  Collider* part = nullptr;
  Handle handle{};
  uint64_t order = 0;  // scene order: object order, then place on the object
  ShapeKind kind = ShapeKind::Box;
  ShapePart partKind = ShapePart::BoxCollider;
  bool trigger = false;
  int body = -1;       // slot of the body it belongs to (nearest on its object or above)
  int group = 0;       // its layer's collision group
  bool present = false;  // in the world: active, enabled and with a good shape
  bool dirty = false;    // queued for a sync
  bool faulted = false;  // a content fault was reported for it
  bool valid = false;    // `world` holds a good shape

  // What the shape was built from at its last good read.
  Vec3 size{};
  Vec3 centre{};
  Vec3 scale{};
  float radius = 0;
  WorldShape world;
  uint32_t worldChanges = 0;  // counts the times `world` was made (the trigger tests' memo)
  btTransform local = btTransform::getIdentity();  // colliders of a body: relative to it
  // What `local` was made from: the pose writes between the collider's object and its
  // body's (the difference of their pose versions) and the centre in the object's scale.
  // While both stay, the collider rides its body unmoved and `local` is not made again.
  uint64_t localWrites = 0;
  Vec3 localCentre{};
  bool localKnown = false;

  std::unique_ptr<HeightGrid> grid;         // height fields (their shape points into it)
  std::unique_ptr<btCollisionShape> shape;  // solid colliders
  std::unique_ptr<btRigidBody> solid;       // bodiless solid colliders: a static body
  int compoundIndex = -1;                   // colliders of a body: child in its compound
  btBroadphaseProxy* proxy = nullptr;       // in the trigger broadphase while present
  std::vector<SceneScript*> scripts;        // on its object, in order (trigger events)
  bool pending = false;                     // present, its proxy made at the next step
};

struct BodyRec {
  RigidBody* part = nullptr;
  Handle handle{};
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<int> colliders;      // its solid colliders' shape slots, in scene order
  std::vector<int> carried;        // shapes on its object and below, moved by its write-back
  std::vector<int> carriedBodies;  // kinematic bodies below it follow it next step
  std::vector<SceneScript*> scripts;  // on its object, in order (trigger events)
  int group = 0;
  int mask = 0;
  bool inWorld = false;
  bool kinematic = false;  // as applied to Bullet
  float mass = 1;          // as applied to Bullet
  bool dirty = false;      // queued to follow its object
  bool faulted = false;
  btTransform lastGood = btTransform::getIdentity();
};

/// Something whose world pose depends on an ancestor: when `object` (or anything above
/// it) is written, what hangs below is synced.
struct Watch {
  const SceneObject* object = nullptr;
  uint64_t version = 0;  // the object's world pose stamp when last seen
  std::vector<int> shapes;
  std::vector<int> bodies;
};

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {float(q.w()), float(q.x()), float(q.y()), float(q.z())}; }

}  // namespace terminus
