#pragma once
// Renderer: draws its object's shape with a Material. Materials are shared assets, so a
// script that changes a material's colour recolours every renderer that names it; `color`
// tints one renderer over its material, so copies of one prefab can differ.
//
// Shapes are centred on the object, in its local axes, scaled by the object's localScale:
//   box       size = full extents x, y, z (metres)
//   plane     size.x by size.z, facing up (+y); size.y is unused
//   sphere    diameter size.x
//   cylinder  diameter size.x, height size.y, upright along y
//   capsule   diameter size.x, height size.y ends included (a shorter one is a sphere)
//   cone      base diameter size.x, height size.y, tip up
//   wedge     a ramp in the box of size x, y, z: flat underneath, rising from nothing at
//             -z to the full height size.y at +z (a right-triangle prism)
#include <string>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/part.h"
#include "platform/refs.h"

namespace terminus {

enum class Shape { Box, Plane, Sphere, Cylinder, Capsule, Cone, Wedge };

/// The name a scene writes for a shape ("box", "wedge").
const char* shapeName(Shape shape);

class Renderer : public Part {
 public:
  Shape shape = Shape::Box;        ///< in a scene, one of the names above
  Vec3 size{1, 1, 1};              ///< metres, read per shape as above
  AssetRef<Material> material;     ///< null: drawn in `color` alone
  Vec3 color{1, 1, 1};             ///< tint times the material's colour: red, green, blue, 0 to 1
  /// Lit up now (a brake light while braking): drawn at its colour, unlit and unshaded,
  /// as a material that glows is. Scripts and the vehicle lamps set it.
  bool glow = false;

  Shape shapeKind() const { return shape; }
  /// The colour it is drawn in now: the material's (white without one) times the tint;
  /// alpha is the material's.
  Color drawColor() const {
    Color base = material ? material->color : Color{};
    return {base.r * color.x, base.g * color.y, base.b * color.z, base.a};
  }
  /// The colour it shines in as a lamp: the material's glow colour (its colour without
  /// one) times the tint.
  Color glowColor() const {
    Color base = material ? material->glowColor.value_or(material->color) : Color{};
    return {base.r * color.x, base.g * color.y, base.b * color.z, base.a};
  }
  /// Drawn as a lamp now, under a sky whose lamps burn (`lightsOn`) or not.
  bool glowing(bool lightsOn) const {
    if (glow) return true;
    if (!material) return false;
    return material->glow == Glow::Always || (material->glow == Glow::LightsOn && lightsOn);
  }
};

}  // namespace terminus
