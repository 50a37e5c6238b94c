#pragma once
// TextLabel: a UI text element. Scripts set its text; the windowed backend draws it at its
// object's place on the UI canvas.
#include <string>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/part.h"

namespace terminus {

class TextLabel : public Part {
 public:
  std::string text;           ///< shown as written (UTF-8)
  float fontSize = 24.0f;     ///< pixels at the UI's reference height of 720
  Vec3 color{1, 1, 1};        ///< red, green, blue, each 0 to 1
  float alpha = 1.0f;         ///< 0 (invisible) to 1 (opaque)

  Color rgba() const { return {color.x, color.y, color.z, alpha}; }
};

}  // namespace terminus
