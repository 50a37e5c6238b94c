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
  std::string caption{};  // what a caption says while it plays (English; translated as drawn); empty: none
};

/// RGBA colour, each channel 0 to 1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

/// What wheels rolling on a ground throw up behind them ("spray" of a surface).
enum class Spray { None, Dust, Mud, Splash };

/// How a ground drives, declared once in the manifest's "surfaces" and named by the
/// materials of things that wheels roll on. A material naming none drives as a hard road.
struct Surface {
  std::string name;      // empty: the hard road every material has unless it names one
  float grip = 1;        // times a tyre's frictionSlip: below 1 the wheels slide sooner
  float resistance = 0;  // rolling resistance as a fraction of the load on each wheel in contact
  Spray spray = Spray::None;  // "dust", "mud" or "splash": thrown up behind a moving wheel
};

/// When a material is drawn at its own colour, unlit and unshaded, like a lamp.
enum class Glow {
  None,      ///< lit by the sun and the sky like everything else
  Always,    ///< "always": a lamp that is always on (a lit sign)
  LightsOn,  ///< "lightsOn": only under a sky whose `lightsOn` is set (street lamps, headlights)
};

/// A surface look shared by every renderer that names it; changing its colour changes all.
/// A scene's sky is a material too: its gradient runs from `horizon` to `zenith` (each
/// `color` when not given, so a plain sky is one colour) and the distance haze fades
/// toward the horizon colour. The sky also carries the light of its time of day: where the
/// sun stands, its colour, and whether the lamps burn.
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
  std::optional<float> sunElevation;  // sky: degrees of the sun above the horizon, 2 to 90
  std::optional<float> sunAzimuth;    // sky: compass degrees the sunlight comes from, 0 = from +z, 90 = from +x
  std::optional<Color> sunColor;      // sky: the sunlight's colour; the renderer's warm white when not given
  bool lightsOn = false;              // sky: street lamps and headlights burn (evening)
  Glow glow = Glow::None;             // drawn as a lamp (see Glow)
  std::optional<Color> glowColor;     // a lamp's colour while it shines (brighter than `color`, the lamp dark)
  std::optional<Color> highContrast;  // a guidance cue's paint (a bay's lines, a gate's bands) for players who chose
                                      // high contrast: the window paints `color` with it while they have

  Color horizonColor() const { return horizon.value_or(color); }
  Color zenithColor() const { return zenith.value_or(color); }
};

}  // namespace terminus
