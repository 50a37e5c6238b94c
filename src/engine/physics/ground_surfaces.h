#pragma once
// GroundSurfaces: what a wheel is rolling on. Wheels meet the ground colliders (boxes of
// layer Ground, height fields), but what a player sees there is often a Road strip laid a
// few centimetres over them: the dirt track over the hills, mud over the track. So the
// surface under a wheel is the highest Road strip drawn under its contact point (within
// half a metre over it, in a road material that names a surface, and not under the top of
// a flat ground box the wheel stands on), else the surface of what
// the wheel hit: the material of the Renderer on the collider's object, or a height
// field's own `material`. A material that names no surface drives as a hard road.
//
// Roads are read where they stand when the world starts (as they are drawn); a road that
// is hidden or disabled later stops counting at once.
#include <vector>

#include "platform/assets.h"
#include "platform/math.h"

namespace terminus {

class Collider;
class Road;
class Scene;

class GroundSurfaces {
 public:
  /// Collects the surfaced roads of `scene`.
  explicit GroundSurfaces(const Scene& scene);

  /// The surface a wheel touching `hit` (null: nothing known) at world `point` rolls on.
  const Surface& under(const Collider* hit, Vec3 point) const;
  /// The surface of a ground collider by itself, roads aside.
  static const Surface& ofCollider(const Collider* hit);

 private:
  struct Strip {
    const Road* road = nullptr;
    Vec3 a, b;         // world ends of one leg of the road's line
    float half = 0;    // half the road's width, m
  };
  const Surface* roadUnder(Vec3 point, bool overField) const;
  int cellOf(float x, float z) const;

  std::vector<Strip> strips_;
  // A coarse grid over the strips' extent: each cell lists the strips that reach into it.
  float minX_ = 0, minZ_ = 0;
  float cellSize_ = 1;
  int columns_ = 0, rows_ = 0;
  std::vector<std::vector<int>> cells_;
};

}  // namespace terminus
