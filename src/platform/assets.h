#pragma once
// Assets: sound clips and materials, declared in content/assets.json and shared by every
// scene (they outlive scene loads). Scenes and scripts refer to them by name.
#include <string>

#include "platform/math.h"

namespace terminus {

/// An audio asset. Headless runs need only its length; the windowed backend opens `file`.
class SoundClip {
 public:
  std::string name;
  double length = 0;   // seconds
  std::string file;    // relative to the content folder; may be empty in fixtures
};

/// RGBA colour, each channel 0 to 1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

/// A surface look shared by every renderer that names it; changing its colour changes all.
class Material {
 public:
  std::string name;
  Color color;
  std::string texture;  // optional, relative to the content folder
};

}  // namespace terminus
