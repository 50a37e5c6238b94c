#pragma once
// SightLines: what static scenery stands between two points, for the cameras (a chase rig
// that moves in front of a wall, a stop camera moved out of a house) and for the checks
// that the player's vehicle is always in view.
//
// Two kinds of scenery are met, so a prop counts whether or not it carries a collider:
//   - static colliders of the physics world: bodiless BoxColliders and HeightFields of the
//     Ground and Prop layers (roads, the hills, walls, gates), swept by Bullet;
//   - drawn meshes of static scenery: every opaque Renderer that is not carried by a
//     RigidBody, a PathMover or a camera rig, tested as the box round its shape (a sphere,
//     a cylinder, a cone as its bounding box). Renderers whose largest side is below
//     kSmallestMesh (bolts, lamps, confetti) never hide a vehicle and are left out.
// Meshes are indexed once when the scene starts (a bounding volume tree); each refresh()
// re-reads a slice of them, so scenery a script moves is found at its new place within a
// few frames, and whether a mesh is shown (active, enabled, opaque) is read at each query.
// A mesh that already holds the start point is not met (the vehicle parked in a hedge
// still gets a camera).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace terminus {

class PhysicsKit;
class Renderer;
class Scene;
class SceneObject;

/// The first scenery met along a segment.
struct SightHit {
  float fraction = 1;                   ///< of the segment, 0 at its start; 1: nothing met
  const SceneObject* object = nullptr;  ///< what was met, or null
  bool collider = false;                ///< a static collider (else a drawn mesh)
  bool hit() const { return object != nullptr; }
  /// "mesh 'City/Block_3/Wall'" or "collider 'Ground'"; empty when nothing was met.
  std::string describe() const;
};

class SightLines {
 public:
  /// The widest ball cast() takes, m; meshes are indexed grown by it.
  static constexpr float kMaxRadius = 0.5f;
  /// Meshes whose longest side is shorter than this (m) are not scenery that hides a vehicle.
  static constexpr float kSmallestMesh = 0.5f;

  SightLines();
  ~SightLines();
  SightLines(const SightLines&) = delete;
  SightLines& operator=(const SightLines&) = delete;

  /// Where the static colliders come from; null: drawn meshes only.
  void setPhysics(const PhysicsKit* physics) { physics_ = physics; }
  /// Indexes the scene's static meshes (call when it starts) / forgets them.
  void sceneStarted(const Scene& scene);
  void sceneEnding();
  /// Re-reads the next slice of meshes whose objects were moved since they were indexed.
  void refresh();

  /// The first static scenery met by a ball of `radius` (0 to kMaxRadius) moving from
  /// `from` to `to`; what lies on `ignore` or below it is never met.
  SightHit cast(Vec3 from, Vec3 to, float radius, const SceneObject* ignore) const;
  /// Whether the segment meets the ground (Ground-layer colliders and height fields) alone.
  bool meetsGround(Vec3 from, Vec3 to) const;
  /// The top of the ground (Ground-layer colliders and height fields) under `at`, looked
  /// for from `above` metres over it down to `below` metres under it; none when there is none.
  std::optional<float> groundUnder(Vec3 at, float above, float below) const;
  /// Meshes indexed (for tools and tests).
  int meshCount() const;

 private:
  struct Index;
  void place(int entry);

  const PhysicsKit* physics_ = nullptr;
  std::unique_ptr<Index> index_;
  size_t refreshAt_ = 0;
};

}  // namespace terminus
