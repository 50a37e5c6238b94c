/*
 * Paints two marks over a frame: a ring round the focused button, and a question card on a dimmed
 * screen. Both fit the UI's reference canvas to the frame and scale their measures by it, and both
 * paint between beginPaint and endPaint. A frame without width or height gets nothing.
 */
#include "backends/sdl/focus_marks.h"

#include <algorithm>

#include "backends/sdl/ui_overlay.h"
#include "platform/part.h"

namespace terminus::sdl {

namespace {
constexpr Color kRing{1.0f, 0.85f, 0.2f, 1};       // amber: reads over every button face
constexpr Color kRingShadow{0, 0, 0, 0.55f};
constexpr Color kCard{0.08f, 0.10f, 0.14f, 0.96f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr float kRingWidth = 4;                     // reference pixels
constexpr float kRingGap = 3;

// The side bars stop short of the top and bottom ones, so no corner is filled twice, which would
// darken a translucent colour there.
void outline(UiOverlay& overlay, UiRect r, float w, Color c) {
  overlay.fill({r.x, r.y, r.w, w}, c);
  overlay.fill({r.x, r.y + r.h - w, r.w, w}, c);
  overlay.fill({r.x, r.y + w, w, r.h - 2 * w}, c);
  overlay.fill({r.x + r.w - w, r.y + w, w, r.h - 2 * w}, c);
}
}  // namespace

bool drawFocusRing(UiOverlay& overlay, const std::vector<UiItem>& items, Handle focused, int width, int height) {
  if (!focused.valid() || width <= 0 || height <= 0) return false;
  auto it = std::find_if(items.begin(), items.end(), [&](const UiItem& i) {
    return i.kind == UiItem::Kind::Button && i.part->handle() == focused;
  });
  if (it == items.end()) return false;
  const float scale = UiCanvas::fit(width, height).scale;
  const float w = std::max(2.0f, kRingWidth * scale), gap = kRingGap * scale;
  // At scale 1 each side grows by 3 + 4 = 7: a button at x 50, 100 wide, gets a ring at x 43, 114
  // wide.
  const UiRect r{it->rect.x - gap - w, it->rect.y - gap - w, it->rect.w + 2 * (gap + w), it->rect.h + 2 * (gap + w)};
  overlay.beginPaint(width, height);
  // Painted first, and two pixels thicker, so a dark pixel shows along both edges of the ring.
  outline(overlay, {r.x - 1, r.y - 1, r.w + 2, r.h + 2}, w + 2, kRingShadow);
  outline(overlay, r, w, kRing);
  overlay.endPaint();
  return true;
}

void drawQuestion(UiOverlay& overlay, std::string_view question, std::string_view keys, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const UiCanvas c = UiCanvas::fit(width, height);
  overlay.beginPaint(width, height);
  overlay.fill({0, 0, float(width), float(height)}, {0, 0, 0, 0.5f});
  // The card runs from 390 to 890, so its middle is the 640 both lines are centred on.
  const UiRect card = c.place({390, 270, 500, 180});
  overlay.fill(card, kCard);
  outline(overlay, card, std::max(2.0f, 3 * c.scale), kRing);
  for (auto [text, y, px] : {std::tuple{question, 300.0f, 36.0f}, std::tuple{keys, 380.0f, 22.0f}}) {
    auto [tw, th] = overlay.measure(text, px * c.scale);
    overlay.print(text, c.left + 640 * c.scale - tw / 2, c.top + y * c.scale, px * c.scale, kWhite);
    (void)th;
  }
  overlay.endPaint();
}

}  // namespace terminus::sdl
