#pragma once
// The order a window frame is drawn in, written once. Bottom to top:
//
//   World       the scene from its camera (renderer)
//   WorldMarks  world-space sprites (drawn with the world) and the beacon over the next marker
//   Guidance    the level's HUD that the window adds: the arrow panel, the ghost's checkpoint
//               line under it (the jeep game's time against its best run), the stop's banner
//   SceneUi     the scene's own UI up to its first veil, in scene order: the level's clock,
//               counters and buttons, and any in-level panel without a veil
//   Modal       from the scene's first shown veil (a Sprite that `blocksClicks`) on: the
//               pause, complete, fail, game-over and loading panels; then the window's notice
//   Window      the window's own overlays: touch controls, the caption of the sound playing
//               (when captions are on), the demo's banner or the hint, a replay's line, and
//               the pause while the window is away
//
// While a modal panel is up the arrow panel, the ghost's line and the banner are not drawn at all: they say
// nothing about the panel and would show through its veil.
//
// frameLayers() is the draw list, GL-free, so a test reads what a frame would draw; the HUD
// (hud.h) draws exactly its items, in its order.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui_layout.h"

namespace terminus {
class Part;
}

namespace terminus::sdl {

enum class Layer { World, WorldMarks, Guidance, SceneUi, Modal, Window };

/// "world", "world marks", "guidance", "scene UI", "modal", "window".
std::string_view layerName(Layer layer);

/// What the window has to draw this frame besides the scene's UI.
struct FrameContent {
  const std::vector<UiItem>* ui = nullptr;  ///< the scene's UI as laid out (null: none)
  bool beacon = false;       ///< a beacon over the next marker is in view
  bool arrow = false;        ///< guidance has a target
  bool ghostLine = false;    ///< the ghost's checkpoint line is shown
  bool banner = false;       ///< a stop's banner is up
  bool notice = false;       ///< the window's notice (a link that did not open)
  bool touch = false;        ///< the on-screen pedals and steering
  bool caption = false;      ///< a caption of what is heard (captions on)
  bool demo = false;         ///< the attract demo's banner
  bool hint = false;         ///< the way back to the title
  bool replay = false;       ///< a replay's line (what it plays, how fast)
  bool focusPaused = false;  ///< the window is away
};

struct LayerItem {
  Layer layer = Layer::World;
  std::string_view what;  ///< "world", "beacon", "arrow panel", "banner", "scene UI", "veil", "notice", ...
  int ui = -1;            ///< the index in FrameContent::ui of a scene item; -1 for the window's own
};

/// Index of the first veil in `ui` (a sprite that takes the clicks meant for what is under
/// it), or ui.size() when none is shown.
size_t firstVeil(const std::vector<UiItem>& ui);

/// Everything the frame draws, bottom to top.
std::vector<LayerItem> frameLayers(const FrameContent& content);

/// Reference-canvas rectangles of every enabled button of a scene, shown now or not (a
/// panel may come up under the hint while it is shown): what the window's own text must
/// leave clear. From the scene's UI parts, as SceneDrawList::uiParts() lists them.
std::vector<UiRect> buttonPlaces(const std::vector<Part*>& uiParts);

/// What the window's own lines must leave clear once the interface is scaled: every place of
/// buttonPlaces, and the shown buttons of `shown` (laid out and scaled on `canvas`) where
/// they are drawn, both in reference pixels.
std::vector<UiRect> keepClearOf(const std::vector<Part*>& uiParts, const std::vector<UiItem>& shown, const UiCanvas& canvas);

/// The plate of a line of text w x h reference pixels (kHintPad round it): the first of the
/// bottom middle, the bottom corners, the top middle and the top corners that overlaps none
/// of `clear`; nothing when every one does.
inline constexpr float kHintPad = 10;
std::optional<UiRect> hintPlace(float w, float h, const std::vector<UiRect>& clear);

/// The window's own panels on the reference canvas: the arrow panel (top right, under the
/// band where levels keep their clocks, counters and buttons, and away from the middle of
/// the horizon, where the next gate or stop first shows) and the band of a stop's banner
/// (lower middle).
inline constexpr UiRect kArrowPanel{976, 96, 280, 62};
inline constexpr UiRect kBannerBand{340, 392, 600, 78};
/// The caption's band: under the banner's, where a level shows no button.
inline constexpr UiRect kCaptionBand{240, 478, 800, 44};
/// The ghost's checkpoint line: under the arrow panel, as wide.
inline constexpr UiRect kGhostLine{976, 166, 280, 40};

/// Where the window's own panels go in a frame, framebuffer pixels, each with the interface
/// size it got among the scene's UI (scaleUi); `canvas` is the canvas's scale, so a panel's
/// reference pixel is `canvas * box.scale` framebuffer pixels.
struct HudPlaces {
  float canvas = 1;
  UiBox arrow{}, ghost{}, banner{};
  std::array<UiBox, 4> touch{};  ///< kTouchZones' order (touch_controls.h)
};
/// The player's interface size (percent) on the scene's UI as laid out on `canvas`, with
/// the window's own panels placed among it: the guidance's when `guided` and the touch
/// controls when `touch` make room for themselves; those not shown are placed as if alone,
/// and take no room.
HudPlaces scaleFrame(std::vector<UiItem>& ui, const UiCanvas& canvas, int uiScalePercent, bool guided, bool touch,
                     const TextSize& textSize);

/// Whether two rectangles share any area.
bool overlaps(const UiRect& a, const UiRect& b);

}  // namespace terminus::sdl
