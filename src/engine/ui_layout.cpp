/*
 * Places labels, buttons and sprites in window pixels and finds the button under a point.
 * UiCanvas::fit() picks the scale and margins, layoutUi() turns parts into items through it, and
 * buttonAt() searches those items. Item order follows part order, and buttonAt() treats later
 * items as lying on top.
 */
#include "engine/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.h"
#include "platform/sprite.h"
#include "platform/text_label.h"
#include "platform/ui_button.h"

namespace terminus {

UiCanvas UiCanvas::fit(int pixelWidth, int pixelHeight) {
  UiCanvas c;
  if (pixelWidth <= 0 || pixelHeight <= 0) return c;
  // The smaller ratio keeps the whole canvas visible, and the spare room is split evenly. A window
  // 2 * kWidth by kHeight gives scale 1, left kWidth / 2 and top 0.
  c.scale = std::min(float(pixelWidth) / kWidth, float(pixelHeight) / kHeight);
  c.left = 0.5f * (float(pixelWidth) - kWidth * c.scale);
  c.top = 0.5f * (float(pixelHeight) - kHeight * c.scale);
  return c;
}

UiRect UiCanvas::place(UiRect r) const { return {left + r.x * scale, top + r.y * scale, r.w * scale, r.h * scale}; }

namespace {

/// The object's place and scale on the canvas, or nothing when they are not finite.
std::optional<UiRect> anchor(const SceneObject& o, float w, float h) {
  Vec3 p = o.localPosition(), s = o.localScale();
  // A mirrored object has a negative scale; fabs keeps its size positive.
  UiRect r{p.x, p.y, w * std::fabs(s.x), h * std::fabs(s.y)};
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) return std::nullopt;
  return r;
}

// An enabled button takes over the label and sprite on its object as caption and face. When it is
// disabled they are laid out as items of their own again.
const UiButton* buttonOn(const SceneObject& o) {
  const UiButton* b = o.tryPart<UiButton>();
  return b && b->activeAndEnabled() ? b : nullptr;
}

}  // namespace

std::vector<UiItem> layoutUi(const std::vector<Part*>& parts, const UiCanvas& canvas, const ImageSize& imageSize) {
  std::vector<UiItem> out;
  for (Part* part : parts) {
    const SceneObject& o = part->object();
    if (auto* label = dynamic_cast<TextLabel*>(part)) {
      // Written as !(alpha > 0) so that a NaN alpha is skipped too.
      if (!label->activeAndEnabled() || label->text.empty() || !(label->alpha > 0) || buttonOn(o)) continue;
      if (auto r = anchor(o, 0, 0)) out.push_back({UiItem::Kind::Label, part, canvas.place(*r)});
    } else if (auto* button = dynamic_cast<UiButton*>(part)) {
      if (!button->activeAndEnabled()) continue;
      auto r = anchor(o, kButtonWidth, kButtonHeight);
      if (!r) continue;
      UiItem item{UiItem::Kind::Button, part, canvas.place(*r)};
      const TextLabel* caption = o.tryPart<TextLabel>();
      if (caption && caption->activeAndEnabled() && !caption->text.empty()) item.caption = caption;
      const Sprite* face = o.tryPart<Sprite>();
      if (face && face->drawn()) item.face = face;
      out.push_back(item);
    } else if (auto* sprite = dynamic_cast<Sprite*>(part)) {
      if (!sprite->drawn() || !(sprite->alpha > 0) || buttonOn(o)) continue;
      float w = kPlainSpriteSize, h = kPlainSpriteSize;
      // `imageSize` may be an empty function or return nothing; the sprite then keeps the plain
      // size.
      if (auto size = imageSize ? imageSize(*sprite) : std::nullopt) {
        w = float(size->first);
        h = float(size->second);
      }
      if (auto r = anchor(o, w, h)) out.push_back({UiItem::Kind::Sprite, part, canvas.place(*r)});
    }
  }
  return out;
}

const UiItem* buttonAt(const std::vector<UiItem>& items, float x, float y) {
  // Searched from the back, so the topmost hit decides. Labels and sprites that do not block
  // clicks are passed through. The result points into `items` and is good only while that vector
  // is unchanged.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->rect.contains(x, y)) continue;
    if (it->kind == UiItem::Kind::Button) return &*it;
    if (it->kind == UiItem::Kind::Sprite && static_cast<const Sprite*>(it->part)->blocksClicks) return nullptr;
  }
  return nullptr;
}

}  // namespace terminus
