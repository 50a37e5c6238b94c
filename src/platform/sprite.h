#pragma once
// Sprite: a flat image at its object's place. On the UI canvas by default (a button's
// face, a picture on a panel; see docs/scene-format.md, "UI placement"); with `world` set,
// a quad standing in the scene at its object's pose (a finish-line banner, a lock over a
// level, a price tag), drawn with the scene, behind what stands in front of it. Scripts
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
  /// On the UI canvas: a click on it stops here, so the buttons drawn under it do not take
  /// it (a panel's veil over the screen while the panel asks for a choice).
  bool blocksClicks = false;

  // -- in the world ---------------------------------------------------------------------
  bool world = false;      ///< true: a quad in the scene instead of a picture on the UI canvas
  float width = 1;         ///< m, times the object's localScale x (world sprites)
  float height = 1;        ///< m, times the object's localScale y (world sprites)
  /// World sprites: true turns the quad about the vertical to face the camera; false keeps
  /// it in the object's x-y plane, reading right way round when seen along the object's
  /// forward (+Z), as a camera looking the same way sees it.
  bool billboard = true;

  Color rgba() const { return {color.x, color.y, color.z, alpha}; }
  /// What the renderer asks: visible, enabled and on an active object.
  bool drawn() const { return visible && activeAndEnabled(); }
};

}  // namespace terminus
