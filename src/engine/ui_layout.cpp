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

UiRect itemBox(const UiItem& item, float canvasScale, const TextSize& textSize) {
  UiRect r = item.rect;
  if (item.kind == UiItem::Kind::Label && textSize) {
    const auto& label = static_cast<const TextLabel&>(*item.part);
    auto [w, h] = textSize(label, label.fontSize * canvasScale * item.scale);
    r.w = w, r.h = h;
  }
  return r;
}

namespace {

constexpr float kTouchSlack = 0.5f;  // framebuffer pixels: rounding is not overlap, nor off the canvas

bool sharesArea(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool touches(const UiRect& a, const UiRect& b) {
  return a.x <= b.x + b.w + kTouchSlack && b.x <= a.x + a.w + kTouchSlack && a.y <= b.y + b.h + kTouchSlack &&
         b.y <= a.y + a.h + kTouchSlack;
}
UiRect unite(const UiRect& a, const UiRect& b) {
  const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}
/// How far apart two boxes are (the wider of the gaps across and down); 0 or less when they meet.
float apart(const UiRect& a, const UiRect& b) {
  return std::max({b.x - (a.x + a.w), a.x - (b.x + b.w), b.y - (a.y + a.h), a.y - (b.y + b.h)});
}
UiRect grown(const UiRect& r, float ax, float ay, float s) { return {ax + (r.x - ax) * s, ay + (r.y - ay) * s, r.w * s, r.h * s}; }
bool inside(const UiRect& r, const UiRect& bounds) {
  return r.x >= bounds.x - kTouchSlack && r.y >= bounds.y - kTouchSlack && r.x + r.w <= bounds.x + bounds.w + kTouchSlack &&
         r.y + r.h <= bounds.y + bounds.h + kTouchSlack;
}

/// Left, middle or right (top, middle, bottom): where a span's middle falls in thirds.
float anchorOf(float from, float size, float spanFrom, float spanSize) {
  const float middle = spanFrom + spanSize / 2;
  if (middle < from + size / 3) return from;
  if (middle > from + size * 2 / 3) return from + size;
  return from + size / 2;
}

struct Member {
  UiRect* rect;   // what is moved
  UiRect box;     // what it covers (a label's text)
  UiItem* item;   // null for the window's own
  float* scale;   // where the window's own keep the scale they got
};

constexpr float kScaleStep = 0.05f;

constexpr float kKeepApart = 8;  // reference pixels: two clusters apart stay at least this far (or as far as they
                                 // were), times a smaller interface's size

void scaleGroup(std::vector<Member>& members, const UiRect& bounds, float uiScale, float canvasScale) {
  const size_t n = members.size();
  std::vector<size_t> root(n);
  for (size_t i = 0; i < n; ++i) root[i] = i;
  auto find = [&](size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (touches(members[i].box, members[j].box)) root[find(i)] = find(j);
  struct Cluster {
    UiRect box;
    float ax = 0, ay = 0, s = 1;
    UiRect at() const { return grown(box, ax, ay, s); }
  };
  std::vector<Cluster> clusters;
  std::vector<size_t> clusterOf(n);
  std::vector<int> index(n, -1);
  for (size_t i = 0; i < n; ++i) {
    const size_t r = find(i);
    if (index[r] < 0) {
      index[r] = int(clusters.size());
      clusters.push_back({members[i].box});
    } else {
      clusters[size_t(index[r])].box = unite(clusters[size_t(index[r])].box, members[i].box);
    }
    clusterOf[i] = size_t(index[r]);
  }
  UiRect all = clusters.empty() ? UiRect{} : clusters[0].box;
  for (Cluster& c : clusters) {
    c.ax = anchorOf(bounds.x, bounds.w, c.box.x, c.box.w);
    c.ay = anchorOf(bounds.y, bounds.h, c.box.y, c.box.h);
    c.s = uiScale;
    all = unite(all, c.box);
  }
  // Each cluster grows as far as it may: one that leaves the canvas, and two that run into
  // each other, step back toward their own size until none does. (What was already off the
  // canvas, or over another, is the scene's own doing.)
  auto stepBack = [&](Cluster& c) {
    if (std::fabs(c.s - 1) < 1e-4f) return false;
    c.s = uiScale > 1 ? std::max(1.0f, c.s - kScaleStep) : std::min(1.0f, c.s + kScaleStep);
    return true;
  };
  // Every cluster in the way of another steps back once a round, so two that meet step back
  // together and neighbours in one corner keep their spacing.
  std::vector<char> inWay(clusters.size());
  for (bool moved = true; moved;) {
    std::fill(inWay.begin(), inWay.end(), 0);
    for (size_t a = 0; a < clusters.size(); ++a) {
      if (!inside(clusters[a].at(), bounds) && inside(clusters[a].box, bounds)) inWay[a] = 1;
      for (size_t b = a + 1; b < clusters.size(); ++b)
        if (!sharesArea(clusters[a].box, clusters[b].box) &&
            apart(clusters[a].at(), clusters[b].at()) <
                std::min(apart(clusters[a].box, clusters[b].box), kKeepApart * canvasScale) * std::min(1.0f, uiScale) -
                    kTouchSlack)
          inWay[a] = inWay[b] = 1;
    }
    moved = false;
    for (size_t a = 0; a < clusters.size(); ++a)
      if (inWay[a]) moved |= stepBack(clusters[a]);
  }
  // A group whose clusters crowd one another (a grid across the canvas) may yet grow as one,
  // as a whole panel does, when that is larger than the smallest of them got.
  float smallest = uiScale;
  for (const Cluster& c : clusters) smallest = uiScale > 1 ? std::min(smallest, c.s) : std::max(smallest, c.s);
  if (uiScale > 1 && clusters.size() > 1) {
    Cluster whole{all, anchorOf(bounds.x, bounds.w, all.x, all.w), anchorOf(bounds.y, bounds.h, all.y, all.h), uiScale};
    while (!inside(whole.at(), bounds) && inside(all, bounds) && stepBack(whole)) {
    }
    if (whole.s > smallest + 1e-4f) {
      for (size_t i = 0; i < n; ++i) clusterOf[i] = clusters.size();
      clusters.push_back(whole);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const Cluster& c = clusters[clusterOf[i]];
    *members[i].rect = grown(*members[i].rect, c.ax, c.ay, c.s);
    if (members[i].item) members[i].item->scale = c.s;
    if (members[i].scale) *members[i].scale = c.s;
  }
}

}  // namespace

void scaleUi(std::vector<UiItem>& items, std::vector<UiBox>& own, const UiCanvas& canvas, float uiScale,
             const TextSize& textSize) {
  if (!std::isfinite(uiScale) || !(uiScale > 0)) uiScale = 1;
  const UiRect bounds{canvas.left, canvas.top, UiCanvas::kWidth * canvas.scale, UiCanvas::kHeight * canvas.scale};
  auto covers = [&](const UiItem& i) {
    return i.kind == UiItem::Kind::Sprite && i.rect.x <= bounds.x + kTouchSlack && i.rect.y <= bounds.y + kTouchSlack &&
           i.rect.x + i.rect.w >= bounds.x + bounds.w - kTouchSlack && i.rect.y + i.rect.h >= bounds.y + bounds.h - kTouchSlack;
  };
  std::vector<Member> group;
  for (UiBox& b : own) group.push_back({&b.rect, b.rect, nullptr, &b.scale});
  for (UiItem& item : items) {
    if (covers(item)) {
      scaleGroup(group, bounds, uiScale, canvas.scale);
      group.clear();
      continue;
    }
    group.push_back({&item.rect, itemBox(item, canvas.scale, textSize), &item, nullptr});
  }
  scaleGroup(group, bounds, uiScale, canvas.scale);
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
