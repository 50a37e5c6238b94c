#include "backends/sdl/frame_layers.h"

#include <cmath>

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
  for (size_t i = 0; i < ui.size(); ++i)
    out.push_back({i < veil ? Layer::SceneUi : Layer::Modal, i < veil ? "scene UI" : i == veil ? "veil" : "panel",
                   int(i)});
  if (c.notice) out.push_back({Layer::Modal, "notice"});
  if (c.touch) out.push_back({Layer::Window, "touch controls"});
  if (c.caption) out.push_back({Layer::Window, "caption"});
  if (c.demo) out.push_back({Layer::Window, "demo banner"});
  else if (c.hint) out.push_back({Layer::Window, "hint"});
  if (c.focusPaused) out.push_back({Layer::Window, "focus pause"});
  return out;
}

std::vector<UiRect> buttonPlaces(const std::vector<Part*>& uiParts) {
  std::vector<UiRect> out;
  for (const Part* part : uiParts) {
    const auto* button = dynamic_cast<const UiButton*>(part);
    if (!button || !button->enabled()) continue;
    const Vec3 p = button->object().localPosition(), s = button->object().localScale();
    const UiRect r{p.x, p.y, kButtonWidth * std::fabs(s.x), kButtonHeight * std::fabs(s.y)};
    if (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h)) out.push_back(r);
  }
  return out;
}

bool overlaps(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::optional<UiRect> hintPlace(float w, float h, const std::vector<UiRect>& clear) {
  constexpr float kEdge = 6;  // reference pixels from the canvas's edge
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
