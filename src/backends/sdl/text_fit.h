#pragma once
// Where the UI's text lands, without GL: the text an item shows in the player's language,
// the size it is drawn at and the rectangle it covers, in framebuffer pixels. UiOverlay
// draws exactly this, so the layout test (tests/unit/test_sdl_languages.cpp) reads what a
// player sees.
//
// A button's caption that would not fit its button is drawn smaller until it does (never
// cut): kCaptionPad reference pixels stay clear on either side, and it is never drawn below
// kSmallestCaption of its size.
#include <string>
#include <string_view>

#include "engine/ui_layout.h"

namespace terminus {
class Catalogue;
}

namespace terminus::sdl {

class Font;

inline constexpr float kCaptionPad = 6;
inline constexpr float kSmallestCaption = 0.5f;

struct PlacedText {
  std::string text;    ///< as shown: translated
  float pixels = 0;    ///< the size it is drawn at, framebuffer pixels
  UiRect rect;         ///< what it covers, framebuffer pixels
};

/// A label or a button's caption of `item` (laid out at canvas `scale`), translated through
/// `catalogue` (null: English); nothing for a sprite, a button without a caption, or a size
/// that is not drawn.
bool placeText(Font& font, const Catalogue* catalogue, const UiItem& item, float scale, PlacedText& out);

/// The size `text` is drawn at in `box` (a button): `pixels`, or smaller until its width
/// fits inside the box's padding and its height inside the box.
float fitToBox(Font& font, std::string_view text, float pixels, UiRect box, float scale);

}  // namespace terminus::sdl
