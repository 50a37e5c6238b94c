#pragma once
// Hud: a window frame's 2D part, drawn in the order of frame_layers.h, in the UI's
// reference canvas scaled like it (engine/ui_layout.h): the window's own panels, the
// scene's UI (through UiOverlay) and the window's overlays.
//
//   beacon     over the world, a chevron of a constant size and the distance on the next
//              marker (GuidanceKit's target), so a stop is seen from afar
//   guidance   top right, below where scenes put their clocks: an arrow turned toward the
//              next marker as the player's vehicle faces, its label and distance
//   ghost      under it in the jeep game: the time against the best run at the checkpoint
//              passed last ("-1.4 s"), for a few seconds
//   banner     the arrival or departure text of a stop, across the lower middle
//   notice     a short line over everything of the scene (a link that did not open)
//   hint       a line along the bottom (how to get back to the title), or the demo's banner,
//              placed where it covers no button of the scene (frame_layers.h, hintPlace)
//   touch      the on-screen pedals and steering (touch_controls.h), lit while held
//   replay     a replay's line ("Replay: paused   frame 120 of 3719 ..."), placed as the hint is
//   caption    what the sound playing says (a stop's announcement, the thank-you, the clock's
//              warning), on a plate in kCaptionBand, shrunk to fit it
//   paused     the veil and card while the window is away
//
// Also the loading screen, drawn without a scene.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/sdl/frame_layers.h"
#include "platform/assets.h"

namespace terminus {
class Camera;
class GuidanceKit;
class Part;
}  // namespace terminus

namespace terminus::sdl {

class InputBridge;
class UiOverlay;

struct HudFrame {
  const GuidanceKit* guidance = nullptr;  ///< null: no guidance
  const Camera* camera = nullptr;         ///< the camera that rendered, for the beacon
  const InputBridge* touch = nullptr;     ///< its touch controls, when shown
  const std::vector<UiItem>* ui = nullptr; ///< the scene's UI, laid out by the overlay this frame
  const Part* hovered = nullptr;          ///< the button under the pointer
  const Part* held = nullptr;             ///< the button pressed by it
  const HudPlaces* places = nullptr;      ///< where the window's panels go (the overlay's layout); null: 100 %
  std::vector<UiRect> keepClear{};        ///< the scene's buttons, reference pixels (frame_layers.h)
  std::string ghostLine{};                ///< the ghost's checkpoint line; empty: none
  std::string hint{};                     ///< empty: none
  std::string notice{};                   ///< empty: none
  std::string replay{};                   ///< a replay's line; empty: none
  std::string caption{};                  ///< what is heard, when captions are on; empty: none
  bool demo = false;
  bool focusPaused = false;               ///< the window is away
  bool highContrast = false;              ///< the guidance's cues in blue and orange (guidanceColours)
};

/// The colours of the guidance's cues. Standard: an amber arrow and beacon, the ghost's
/// line green ahead and amber behind. High contrast, for players who cannot tell red and
/// green (nor amber from grass) apart: blue cues with a white rim, blue ahead and orange
/// behind; blue on white stands out from grass, earth and road for every kind of colour
/// vision.
struct GuidanceColours {
  Color cue, rim, ahead, behind;
  bool rimmed;  ///< the arrow and beacon drawn on a white rim
};
GuidanceColours guidanceColours(bool highContrast);

class Hud {
 public:
  explicit Hud(UiOverlay& overlay) : overlay_(overlay) {}

  /// Everything of the frame over the world, in the order of the draw list it returns
  /// (frame_layers.h).
  std::vector<LayerItem> draw(const HudFrame& frame, int width, int height);
  /// A whole frame: the loading screen, `done` of the load done (0 to 1).
  void drawLoading(std::string_view stage, double done, int width, int height);

 private:
  /// Fits the canvas to the framebuffer and starts the overlay's paint; false for an empty one.
  bool beginPaint(int width, int height);
  /// Where the beacon goes on the framebuffer, or nothing when it is out of view.
  std::optional<Vec3> beaconPoint(const GuidanceKit& g, const Camera& camera, int width, int height) const;
  void beacon(const GuidanceKit& g, Vec3 at);
  void arrowPanel(const GuidanceKit& g);
  void banner(const GuidanceKit& g);
  void ghostLine(std::string_view text);
  void touchControls(const InputBridge& input);
  /// A line of text on a plate where it covers none of `clear`; nothing where it cannot.
  void clearLine(std::string_view text, float pixels, Color color, const std::vector<UiRect>& clear);
  void notice(std::string_view text);
  void caption(std::string_view text);
  void paused(int width, int height);
  void centred(std::string_view text, float centreX, float top, float pixels, Color color);

  UiOverlay& overlay_;
  float scale_ = 1, left_ = 0, top_ = 0;  // the canvas of the frame being drawn
  HudPlaces places_;                      // the window's panels in it, and their scale
  GuidanceColours colours_ = guidanceColours(false);
};

}  // namespace terminus::sdl
