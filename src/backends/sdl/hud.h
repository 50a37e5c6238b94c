#pragma once
// Hud: what the windowed game draws over a scene's own UI, in the UI's reference canvas
// scaled like it (engine/ui_layout.h):
//
//   guidance   top middle, below where scenes put their clocks: an arrow turned toward the
//              next marker (GuidanceKit's target) as the player's vehicle faces, its label
//              and distance; over the world, a beacon on the marker itself (a chevron of a
//              constant size and the distance), so a stop is seen from afar
//   banner     the arrival or departure text of a stop, across the lower middle
//   hint       a line along the bottom (how to get back to the title)
//   demo       "DEMO" and how to play, along the bottom, while the attract demo runs
//   touch      the on-screen pedals and steering (touch_controls.h), lit while held
//
// Also the two screens drawn without a scene: the loading bar with its stage, and the
// pause shown while the window is away.
#include <string>
#include <string_view>

#include "platform/assets.h"

namespace terminus {
class Camera;
class GuidanceKit;
}  // namespace terminus

namespace terminus::sdl {

class InputBridge;
class UiOverlay;

struct HudFrame {
  const GuidanceKit* guidance = nullptr;  ///< null: no guidance
  const Camera* camera = nullptr;         ///< the camera that rendered, for the beacon
  const InputBridge* touch = nullptr;     ///< its touch controls, when shown
  std::string hint{};                     ///< empty: none
  bool demo = false;
};

class Hud {
 public:
  explicit Hud(UiOverlay& overlay) : overlay_(overlay) {}

  void draw(const HudFrame& frame, int width, int height);
  /// A whole frame: the loading screen, `done` of the load done (0 to 1).
  void drawLoading(std::string_view stage, double done, int width, int height);
  /// Over the last picture: the game is paused while the window is away.
  void drawPaused(int width, int height);

 private:
  /// Fits the canvas to the framebuffer and starts the overlay's paint; false for an empty one.
  bool beginPaint(int width, int height);
  void guidance(const GuidanceKit& g, const Camera* camera, int width, int height);
  void beacon(const GuidanceKit& g, const Camera& camera, int width, int height);
  void banner(const GuidanceKit& g);
  void touchControls(const InputBridge& input);
  void bottomLine(std::string_view text, float pixels, Color color, float y);
  void centred(std::string_view text, float centreX, float top, float pixels, Color color);

  UiOverlay& overlay_;
  float scale_ = 1, left_ = 0, top_ = 0;  // the canvas of the frame being drawn
};

}  // namespace terminus::sdl
