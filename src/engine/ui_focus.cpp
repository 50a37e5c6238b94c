#include "engine/ui_focus.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "engine/hook_call.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/sprite.h"
#include "platform/text_label.h"
#include "platform/ui_button.h"

namespace terminus {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool backWord(std::string_view text) {
  const std::string t = lower(text);
  return t.rfind("back", 0) == 0 || t == "close" || t == "resume";
}

float centreX(const UiItem& i) { return i.rect.x + 0.5f * i.rect.w; }
float centreY(const UiItem& i) { return i.rect.y + 0.5f * i.rect.h; }

}  // namespace

bool isBackButton(const UiButton& button) {
  if (backWord(button.object().name())) return true;
  const TextLabel* caption = button.object().tryPart<TextLabel>();
  return caption && backWord(caption->text);
}

bool isPauseButton(const UiButton& button) { return button.handler == "Pause"; }

std::vector<const UiItem*> focusableButtons(const std::vector<UiItem>& items) {
  std::vector<const UiItem*> out;
  for (const UiItem& item : items) {
    if (item.kind != UiItem::Kind::Button || !static_cast<const UiButton*>(item.part)->interactable) continue;
    if (item.rect.w <= 0 || item.rect.h <= 0) continue;
    if (buttonAt(items, centreX(item), centreY(item)) == &item) out.push_back(&item);
  }
  // Reading order: rows from the top, each from the left. A button belongs to the row of the
  // one above it in the sort when their centres are less than half the shorter one's height
  // apart, so a row of buttons of different heights stays one row.
  std::stable_sort(out.begin(), out.end(), [](const UiItem* a, const UiItem* b) { return centreY(*a) < centreY(*b); });
  std::vector<std::vector<const UiItem*>> rows;
  for (const UiItem* item : out) {
    if (!rows.empty()) {
      const UiItem* last = rows.back().back();
      if (std::fabs(centreY(*item) - centreY(*last)) < 0.5f * std::min(item->rect.h, last->rect.h)) {
        rows.back().push_back(item);
        continue;
      }
    }
    rows.push_back({item});
  }
  out.clear();
  for (auto& row : rows) {
    std::stable_sort(row.begin(), row.end(), [](const UiItem* a, const UiItem* b) { return centreX(*a) < centreX(*b); });
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

const UiItem* moveFocus(const std::vector<const UiItem*>& order, const UiItem* from, FocusMove move) {
  if (order.empty()) return nullptr;
  auto at = from ? std::find(order.begin(), order.end(), from) : order.end();
  if (at == order.end()) return order.front();
  if (move == FocusMove::Next) return ++at == order.end() ? order.front() : *at;
  if (move == FocusMove::Previous) return at == order.begin() ? order.back() : *(at - 1);
  // The nearest button whose centre lies that way. Buttons in line with this one (their
  // extents across the move overlap by half the smaller one at least) come first, by their distance along it; then the
  // others, the distance across counting twice (so a button ahead beats a nearer one aside).
  const bool acrossX = move == FocusMove::Up || move == FocusMove::Down;
  const float fx = centreX(*from), fy = centreY(*from);
  auto overlaps = [&](const UiItem& o) {
    const float a0 = acrossX ? from->rect.x : from->rect.y, a1 = a0 + (acrossX ? from->rect.w : from->rect.h);
    const float b0 = acrossX ? o.rect.x : o.rect.y, b1 = b0 + (acrossX ? o.rect.w : o.rect.h);
    return std::min(a1, b1) - std::max(a0, b0) >= 0.5f * std::min(a1 - a0, b1 - b0);
  };
  const UiItem* best = nullptr;
  bool bestInLine = false;
  float bestScore = std::numeric_limits<float>::max();
  for (const UiItem* other : order) {
    if (other == from) continue;
    const float dx = centreX(*other) - fx, dy = centreY(*other) - fy;
    float along = 0, across = 0;
    switch (move) {
      case FocusMove::Left: along = -dx, across = dy; break;
      case FocusMove::Right: along = dx, across = dy; break;
      case FocusMove::Up: along = -dy, across = dx; break;
      case FocusMove::Down: along = dy, across = dx; break;
      default: break;
    }
    if (along <= 0.5f) continue;
    const bool inLine = overlaps(*other);
    const float score = inLine ? along : along + 2 * std::fabs(across);
    if ((inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
      best = other;
      bestInLine = inLine;
      bestScore = score;
    }
  }
  return best ? best : from;
}

void UiFocus::sceneStarted(Scene& scene) {
  scene_ = &scene;
  uiParts_.clear();
  focused_ = {};
  for (SceneObject* o : scene.objectsInOrder())
    for (auto& p : o->parts()) {
      Part* part = p.get();
      if (auto* s = partAs<Sprite>(part); s && s->world) continue;
      if (partAs<TextLabel>(part) || partAs<UiButton>(part) || partAs<Sprite>(part))
        uiParts_.push_back(part);
    }
}

void UiFocus::sceneEnded() {
  scene_ = nullptr;
  uiParts_.clear();
  focused_ = {};
}

std::vector<UiItem> UiFocus::layout() const {
  // The reference canvas itself; images count at the plain size (veils are plain quads).
  return layoutUi(uiParts_, UiCanvas{}, nullptr);
}

void UiFocus::frame(const Input& input) {
  escapeUnanswered_ = false;
  if (!scene_) return;
  const bool escape = input.menuKeyDown(Key::Escape);
  const bool press = input.menuKeyDown(Key::Return) || input.menuKeyDown(Key::Space);
  std::optional<FocusMove> move;
  if (input.menuKeyDown(Key::Left)) move = FocusMove::Left;
  if (input.menuKeyDown(Key::Right)) move = FocusMove::Right;
  if (input.menuKeyDown(Key::Up)) move = FocusMove::Up;
  if (input.menuKeyDown(Key::Down)) move = FocusMove::Down;
  if (input.menuKeyDown(Key::Tab))
    move = input.keyHeld(Key::LeftShift) || input.keyHeld(Key::RightShift) ? FocusMove::Previous : FocusMove::Next;
  if (!escape && !press && !move) return;

  const std::vector<UiItem> items = layout();
  const std::vector<const UiItem*> order = focusableButtons(items);
  auto button = [](const UiItem* i) { return static_cast<UiButton*>(i->part); };
  const UiItem* pause = nullptr;
  const UiItem* back = nullptr;
  const UiItem* current = nullptr;
  for (const UiItem* i : order) {
    if (!pause && isPauseButton(*button(i))) pause = i;
    if (!back && isBackButton(*button(i))) back = i;
    if (focused_.valid() && i->part->handle() == focused_) current = i;
  }
  driving_ = pause != nullptr;
  auto pressIt = [&](const UiItem* i) {
    UiButton* b = button(i);
    callHook(nullptr, "button", [b] { b->press(); });
  };

  if (escape) {
    if (back) pressIt(back);
    else if (pause) pressIt(pause);
    else escapeUnanswered_ = true;
    return;
  }
  // Driving, the arrows and Space are the vehicle's; Tab and Return still reach the level's
  // own buttons.
  const bool tab = move == FocusMove::Next || move == FocusMove::Previous;
  if (driving_ && move && !tab) return;
  if (driving_ && !move && !input.menuKeyDown(Key::Return)) return;
  if (move) {
    if (const UiItem* to = moveFocus(order, current, *move)) focused_ = to->part->handle();
    return;
  }
  if (press) {
    if (current) pressIt(current);
    else if (!order.empty()) focused_ = order.front()->part->handle();
  }
}

}  // namespace terminus
