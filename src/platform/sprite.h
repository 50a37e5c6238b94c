#pragma once
// Sprite: a flat image drawn at its object's place (a line marker, a UI picture). Scripts
// switch it off through its visible flag; the object and its other parts stay.
#include <string>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/part.h"

namespace terminus {

class Sprite : public Part {
 public:
  bool visible = true;   ///< drawn only while true (and the part is active and enabled)
  std::string image;     ///< image file, relative to the content folder; empty: a plain quad
  Vec3 color{1, 1, 1};   ///< tint: red, green, blue, each 0 to 1
  float alpha = 1.0f;    ///< 0 (invisible) to 1 (opaque)

  Color rgba() const { return {color.x, color.y, color.z, alpha}; }
  /// What the renderer asks: visible, enabled and on an active object.
  bool drawn() const { return visible && activeAndEnabled(); }
};

}  // namespace terminus
