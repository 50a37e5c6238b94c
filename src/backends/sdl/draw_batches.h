#pragma once
// FrameBatches: one frame's draws, gathered on the CPU before anything reaches GL. Each
// thing to draw is an instance (its model matrix and colour) of a mesh; instances are
// culled by their bounding spheres and grouped by mesh, so the scene costs one instanced
// draw per mesh (per pass), however many props share it:
//   opaque    what the camera sees, by mesh
//   shadow    what casts into the sun's shadow map, by mesh
//   blended   see-through things the camera sees, farthest first (runs of one mesh share
//             a draw)
// Instances mirrored by a negative scale turn their triangles round, so they get draws of
// their own (drawn with the other winding in front).
#include <cstdint>
#include <vector>

#include "backends/sdl/scene_draw_list.h"
#include "backends/sdl/view_math.h"
#include "platform/assets.h"

namespace terminus::sdl {

/// One instance as the shaders read it: the model matrix's top three rows (x, y, z and
/// the translation in w) and the colour.
struct Instance {
  float rows[12];
  float color[4];
};
static_assert(sizeof(Instance) == 16 * sizeof(float));

/// An instance at `pose`, its unit mesh stretched by `scale` along its own axes.
Instance makeInstance(const Pose& pose, Vec3 scale, Color color);

using MeshId = uint32_t;

/// `count` instances of `mesh` from `first` in FrameBatches::instances().
struct DrawRange {
  MeshId mesh;
  uint32_t first, count;
  bool mirrored;
};

class FrameBatches {
 public:
  /// Starts a frame. `light` may be null (no shadows).
  void begin(const Frustum& view, const Frustum* light, Vec3 eye);
  /// One thing to draw, inside the sphere (`centre`, `radius`) in the world.
  void add(MeshId mesh, const Instance& instance, Vec3 centre, float radius, bool castsShadow);
  /// Groups what was added into instances() and the three lists of draws.
  void finish();

  const std::vector<Instance>& instances() const { return instances_; }
  const std::vector<DrawRange>& opaque() const { return opaque_; }
  const std::vector<DrawRange>& shadow() const { return shadow_; }
  const std::vector<DrawRange>& blended() const { return blended_; }
  /// Things added this frame, and of those, how many the camera sees.
  uint32_t added() const { return added_; }
  uint32_t seen() const { return seen_; }

 private:
  struct Far {
    float distance2;
    uint32_t key;
    Instance instance;
  };
  static uint32_t key(MeshId mesh, bool mirrored) { return mesh * 2 + (mirrored ? 1 : 0); }
  void emit(std::vector<std::vector<Instance>>& byKey, std::vector<DrawRange>& out);

  Frustum view_, light_;
  bool hasLight_ = false;
  Vec3 eye_;
  std::vector<std::vector<Instance>> opaqueByKey_, shadowByKey_;
  std::vector<Far> far_;
  std::vector<Instance> instances_;
  std::vector<DrawRange> opaque_, shadow_, blended_;
  uint32_t added_ = 0, seen_ = 0;
};

}  // namespace terminus::sdl
