/*
 * Decides what a frame draws on top of the world, in which order, and where the window's own
 * panels go; it draws nothing itself. frameLayers turns the laid-out UI and a set of flags into
 * the ordered list that Hud::draw walks. scaleFrame sizes the scene's UI together with the
 * window's panels. keepClearOf gathers button rectangles in reference pixels, and hintPlace then
 * looks for a plate that touches none of them.
 */
#include "backends/sdl/frame_layers.h"

#include <cmath>

#include "backends/sdl/touch_controls.h"
#include "platform/scene_object.h"
#include "platform/sprite.h"
#include "platform/ui_button.h"

namespace terminus::sdl {

std::string_view layerName(Layer layer) {
  switch (layer) {
    case Layer::World: return "world";
    case Layer::WorldMarks: return "world marks";
    case Layer::Guidance: return "guidance";
    case Layer::SceneUi: return "scene UI";
    case Layer::Modal: return "modal";
    case Layer::Window: return "window";
  }
  return "?";
}

// The cast relies on an item of kind Sprite pointing at a Sprite. With no veil the result is
// ui.size(), so callers can test i < veil without a special case.
size_t firstVeil(const std::vector<UiItem>& ui) {
  for (size_t i = 0; i < ui.size(); ++i)
    if (ui[i].kind == UiItem::Kind::Sprite && static_cast<const Sprite*>(ui[i].part)->blocksClicks) return i;
  return ui.size();
}

std::vector<LayerItem> frameLayers(const FrameContent& c) {
  static const std::vector<UiItem> none;
  const std::vector<UiItem>& ui = c.ui ? *c.ui : none;
  const size_t veil = firstVeil(ui);
  const bool modal = veil < ui.size();
  std::vector<LayerItem> out;
  out.push_back({Layer::World, "world"});
  if (c.beacon) out.push_back({Layer::WorldMarks, "beacon"});
  if (c.arrow && !modal) out.push_back({Layer::Guidance, "arrow panel"});
  if (c.ghostLine && !modal) out.push_back({Layer::Guidance, "ghost line"});
  if (c.banner && !modal) out.push_back({Layer::Guidance, "banner"});
  // With five items and the veil at index 2, items 0 and 1 are scene UI, 2 is the veil, and 3 and
  // 4 are panels above it.
  for (size_t i = 0; i < ui.size(); ++i)
    out.push_back({i < veil ? Layer::SceneUi : Layer::Modal, i < veil ? "scene UI" : i == veil ? "veil" : "panel",
                   int(i)});
  if (c.notice) out.push_back({Layer::Modal, "notice"});
  if (c.touch) out.push_back({Layer::Window, "touch controls"});
  if (c.caption) out.push_back({Layer::Window, "caption"});
  if (c.demo) out.push_back({Layer::Window, "demo banner"});
  else if (c.hint) out.push_back({Layer::Window, "hint"});
  if (c.replay) out.push_back({Layer::Window, "replay line"});
  if (c.focusPaused) out.push_back({Layer::Window, "focus pause"});
  return out;
}

std::vector<UiRect> buttonPlaces(const std::vector<Part*>& uiParts) {
  std::vector<UiRect> out;
  for (const Part* part : uiParts) {
    const auto* button = dynamic_cast<const UiButton*>(part);
    // The dynamic_cast gives null for other parts and for null entries, so both are skipped here.
    if (!button || !button->enabled()) continue;
    const Vec3 p = button->object().localPosition(), s = button->object().localScale();
    // A mirrored button has a negative scale; fabs keeps its width and height positive, which
    // overlaps() needs.
    const UiRect r{p.x, p.y, kButtonWidth * std::fabs(s.x), kButtonHeight * std::fabs(s.y)};
    // An infinite size could block every place in hintPlace, and NaN makes the comparisons in
    // overlaps() false.
    if (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h)) out.push_back(r);
  }
  return out;
}

HudPlaces scaleFrame(std::vector<UiItem>& ui, const UiCanvas& canvas, int uiScalePercent, bool guided, bool touch,
                     const TextSize& textSize) {
  const float size = float(uiScalePercent) / 100;
  // The order arrow, ghost line, banner matters: the boxes are read back by index below.
  std::vector<UiBox> guidance{{canvas.place(kArrowPanel)}, {canvas.place(kGhostLine)}, {canvas.place(kBannerBand)}};
  std::vector<UiBox> zones;
  for (const TouchZone& z : kTouchZones) zones.push_back({canvas.place(z.place)});
  std::vector<UiBox> own;
  if (guided) own.insert(own.end(), guidance.begin(), guidance.end());
  if (touch) own.insert(own.end(), zones.begin(), zones.end());
  scaleUi(ui, own, canvas, size, textSize);
  std::vector<UiItem> none;
  // Hidden panels are scaled against an empty UI, so they still get a place but push nothing
  // aside.
  if (!guided) scaleUi(none, guidance, canvas, size, nullptr);
  if (!touch) scaleUi(none, zones, canvas, size, nullptr);
  HudPlaces out;
  out.canvas = canvas.scale;
  const std::vector<UiBox>& g = guided ? own : guidance;
  out.arrow = g[0], out.ghost = g[1], out.banner = g[2];
  // Touch boxes follow the three guidance boxes when both are shown, so they start at own[3];
  // without guidance they start at own[0].
  const UiBox* z = touch ? own.data() + (guided ? 3 : 0) : zones.data();
  for (size_t i = 0; i < out.touch.size(); ++i) out.touch[i] = z[i];
  return out;
}

std::vector<UiRect> keepClearOf(const std::vector<Part*>& uiParts, const std::vector<UiItem>& shown, const UiCanvas& canvas) {
  std::vector<UiRect> out = buttonPlaces(uiParts);
  // Written as a negation so that a NaN scale returns here too, before the divisions below.
  if (!(canvas.scale > 0)) return out;
  // Undoes the canvas placement: with left 100 and scale 2, a button drawn at x 300 is at
  // reference x 100.
  for (const UiItem& item : shown)
    if (item.kind == UiItem::Kind::Button)
      out.push_back({(item.rect.x - canvas.left) / canvas.scale, (item.rect.y - canvas.top) / canvas.scale,
                     item.rect.w / canvas.scale, item.rect.h / canvas.scale});
  return out;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: one ending at
// x 10 is clear of one starting at x 10.
bool overlaps(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::optional<UiRect> hintPlace(float w, float h, const std::vector<UiRect>& clear) {
  constexpr float kEdge = 6;  // reference pixels from the canvas's edge
  // The padding is kHintPad on each side but half of it above and below: a 300 x 20 text needs a
  // 320 x 30 plate.
  w += 2 * kHintPad, h += kHintPad;
  const float left = kEdge, middle = (UiCanvas::kWidth - w) / 2, right = UiCanvas::kWidth - kEdge - w;
  const float bottom = UiCanvas::kHeight - kEdge - h, top = kEdge;
  const UiRect candidates[] = {{middle, bottom, w, h}, {right, bottom, w, h}, {left, bottom, w, h},
                               {middle, top, w, h},    {right, top, w, h},    {left, top, w, h}};
  for (const UiRect& r : candidates) {
    bool free = true;
    for (const UiRect& b : clear) free = free && !overlaps(r, b);
    if (free) return r;
  }
  return std::nullopt;
}

}  // namespace terminus::sdl
