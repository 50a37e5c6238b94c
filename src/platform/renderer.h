#pragma once
// Renderer: draws its object's shape with a Material. Materials are shared assets, so a
// script that changes a material's colour recolours every renderer that names it.
//
// Shapes are centred on the object, in its local axes, scaled by the object's localScale:
//   box       size = full extents x, y, z (metres)
//   plane     size.x by size.z, facing up (+y); size.y is unused
//   sphere    diameter size.x
//   cylinder  diameter size.x, height size.y, upright along y
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/part.h"
#include "platform/refs.h"

namespace terminus {

enum class Shape { Box, Plane, Sphere, Cylinder };

/// "box", "plane", "sphere" or "cylinder"; anything else is not a shape.
inline std::optional<Shape> shapeFromName(std::string_view name) {
  struct Entry {
    std::string_view name;
    Shape shape;
  };
  static constexpr Entry kShapes[] = {
      {"box", Shape::Box}, {"plane", Shape::Plane}, {"sphere", Shape::Sphere}, {"cylinder", Shape::Cylinder}};
  for (const auto& e : kShapes)
    if (e.name == name) return e.shape;
  return std::nullopt;
}

class Renderer : public Part {
 public:
  std::string shape = "box";       ///< one of the names above; the scene loader checks it
  Vec3 size{1, 1, 1};              ///< metres, read per shape as above
  AssetRef<Material> material;     ///< null: the backend's plain grey

  /// The shape to draw; an unknown name (caught at load) draws as a box.
  Shape shapeKind() const { return shapeFromName(shape).value_or(Shape::Box); }
};

}  // namespace terminus
