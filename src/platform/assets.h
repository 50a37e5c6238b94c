#pragma once
// Assets: sound clips and materials, declared in content/assets.json and shared by every
// scene (they outlive scene loads). Scenes and scripts refer to them by name.
#include <optional>
#include <string>

#include "platform/math.h"

namespace terminus {

/// An audio asset. Headless runs need only its length; the windowed backend opens `file`.
class SoundClip {
 public:
  std::string name;
  double length = 0;   // seconds
  std::string file;    // relative to the content folder; may be empty in fixtures
  bool music = false;  // played at the player's music volume; every other clip at the effects one
};

/// RGBA colour, each channel 0 to 1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

/// How a ground drives, declared once in the manifest's "surfaces" and named by the
/// materials of things that wheels roll on. A material naming none drives as a hard road.
struct Surface {
  std::string name;      // empty: the hard road every material has unless it names one
  float grip = 1;        // times a tyre's frictionSlip: below 1 the wheels slide sooner
  float resistance = 0;  // rolling resistance as a fraction of the load on each wheel in contact
};

/// A surface look shared by every renderer that names it; changing its colour changes all.
/// A scene's sky is a material too: its gradient runs from `horizon` to `zenith` (each
/// `color` when not given, so a plain sky is one colour) and the distance haze fades
/// toward the horizon colour.
class Material {
 public:
  std::string name;
  Color color;
  std::string texture;            // optional, relative to the content folder
  std::optional<Color> horizon;   // sky: the colour along the horizon
  std::optional<Color> zenith;    // sky: the colour straight up
  float fogDistance = 0;          // sky: m at which the haze hides half of a thing; 0: from the far clip
  Surface surface;                // how wheels find the ground drawn in it
  bool passable = false;          // vehicles go through what is drawn in it (foliage, water, cloud)

  Color horizonColor() const { return horizon.value_or(color); }
  Color zenithColor() const { return zenith.value_or(color); }
};

}  // namespace terminus
