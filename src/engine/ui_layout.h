#pragma once
// Where the UI goes. UI parts (TextLabel, UiButton, Sprite) sit on a reference canvas of
// 1280 x 720 pixels, scaled to the window evenly and centred in it. A part's place is its
// object's localPosition x and y: pixels from the canvas's top-left corner to the part's
// top-left corner (z is unused). Sizes, in reference pixels, times the object's localScale
// x and y:
//   UiButton  240 x 64
//   Sprite    its image's own size; 100 x 100 for a plain quad or an image not loaded
//   TextLabel as long and as tall as its text at fontSize
// On an object with a UiButton, the object's TextLabel is the button's caption (centred in
// it) and its Sprite the button's face (stretched over it).
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace terminus {

class Part;
class Sprite;
class TextLabel;
class UiButton;

struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct UiCanvas {
  static constexpr float kWidth = 1280, kHeight = 720;
  float scale = 1;           ///< framebuffer pixels per reference pixel
  float left = 0, top = 0;   ///< where the canvas's corner lands, framebuffer pixels

  /// The canvas fitted into a framebuffer of this size.
  static UiCanvas fit(int pixelWidth, int pixelHeight);
  /// A reference-pixel rectangle in framebuffer pixels.
  UiRect place(UiRect reference) const;
};

constexpr float kButtonWidth = 240, kButtonHeight = 64;
constexpr float kPlainSpriteSize = 100;

struct UiItem {
  enum class Kind { Label, Button, Sprite };
  Kind kind = Kind::Label;
  Part* part = nullptr;                 ///< the TextLabel, UiButton or Sprite; valid this frame
  UiRect rect;                          ///< framebuffer pixels; a label's w and h are 0
  const TextLabel* caption = nullptr;   ///< a button's label
  const Sprite* face = nullptr;         ///< a button's picture
  float scale = 1;                      ///< the interface size it is drawn at (scaleUi): text and edges grow by it
};

/// Size in pixels of a sprite's image, when it has one that loaded.
using ImageSize = std::function<std::optional<std::pair<int, int>>(const Sprite&)>;

/// What the UI shows now, in draw order (scene order: later parts on top). Hidden,
/// disabled and invisible parts, empty labels and objects with a non-finite place are left
/// out.
std::vector<UiItem> layoutUi(const std::vector<Part*>& parts, const UiCanvas& canvas, const ImageSize& imageSize);

/// Width and height in framebuffer pixels of a label's text drawn `pixels` tall.
using TextSize = std::function<std::pair<float, float>(const TextLabel&, float pixels)>;

/// A box of the window's own drawn with the UI (a HUD panel), and the interface size it got.
struct UiBox {
  UiRect rect;
  float scale = 1;
};

/// The player's interface size on a laid-out UI (`items`, from layoutUi on `canvas`), and on
/// the window's own boxes drawn with it (`own`, framebuffer pixels; they belong with the UI
/// under the first cover). Both are changed in place; each item's `scale` says what it got.
///
/// A sprite that covers the whole canvas (a panel's veil) stays as it is and starts a new
/// group: what is drawn over it is laid out apart from what is under it. In a group, items
/// that touch make a cluster (a plate and its text, a card and its buttons), and each
/// cluster grows about the point of the canvas it belongs to: the nearest corner, the middle
/// of the nearest edge, or the centre (by the third of the canvas its middle is in), so what
/// sits in a corner stays in it. A cluster grows by `uiScale` unless it would then leave the
/// canvas or run into another it did not touch; then it (and the other) step back toward
/// their own size by 0.05 until none does: a panel that would not fit is made only as large
/// as fits. A group whose clusters crowd each other grows as one instead when that is
/// larger. Labels are sized by `textSize` (null: as points).
void scaleUi(std::vector<UiItem>& items, std::vector<UiBox>& own, const UiCanvas& canvas, float uiScale,
             const TextSize& textSize);

/// A laid-out item's box on the framebuffer: a label's from its text (TextSize), anything
/// else's rect.
UiRect itemBox(const UiItem& item, float canvasScale, const TextSize& textSize);

/// The topmost button under a framebuffer point, or null. Labels and sprites do not take
/// clicks, so a button shows through them, except a sprite that `blocksClicks`: a point on
/// it reaches no button drawn under it.
const UiItem* buttonAt(const std::vector<UiItem>& items, float x, float y);

}  // namespace terminus
