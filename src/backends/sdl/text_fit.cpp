/*
 * Chooses the size and place of a label's or caption's text without drawing anything. placeText
 * picks the item's label, translates it, lets fitToBox shrink it when it sits on a button, then
 * measures it at the final size to build its rectangle. Sizes depend on the translated text, so
 * translation comes before any measuring.
 */
#include "backends/sdl/text_fit.h"

#include <cmath>

#include "backends/sdl/font.h"
#include "engine/messages.h"
#include "platform/text_label.h"

namespace terminus::sdl {

float fitToBox(Font& font, std::string_view text, float pixels, UiRect box, float scale) {
  const float room = box.w - 2 * kCaptionPad * scale;
  float w = 0, h = 0;
  font.measure(font.atlasFor(pixels), text, pixels, w, h);
  // Scaling by the tighter of the two ratios usually lands close: text 200 wide at 40 pixels with
  // 150 of room starts at 30, and if that still measures too wide, 28.8 is next. With no room at
  // all the guess is 0, the loop is skipped and the floor size is returned.
  if (w <= room && h <= box.h) return pixels;
  // Baked sizes come in steps, so the first guess is checked and stepped down from there.
  float fitted = pixels * std::min(room > 0 ? room / w : 0.0f, h > 0 ? box.h / h : 1.0f);
  const float smallest = pixels * kSmallestCaption;
  while (fitted > smallest) {
    font.measure(font.atlasFor(fitted), text, fitted, w, h);
    if (w <= room && h <= box.h) return fitted;
    fitted *= 0.96f;
  }
  return smallest;
}

bool placeText(Font& font, const Catalogue* catalogue, const UiItem& item, float scale, PlacedText& out) {
  const TextLabel* label = item.kind == UiItem::Kind::Label    ? static_cast<const TextLabel*>(item.part)
                           : item.kind == UiItem::Kind::Button ? item.caption
                                                               : nullptr;
  if (!label) return false;
  float pixels = label->fontSize * scale;
  // A false return, here or above, leaves out untouched.
  if (!std::isfinite(pixels) || !(pixels > 0)) return false;
  out.text = translate(catalogue, label->text);
  if (item.kind == UiItem::Kind::Button) pixels = fitToBox(font, out.text, pixels, item.rect, scale);
  float w = 0, h = 0;
  font.measure(font.atlasFor(pixels), out.text, pixels, w, h);
  out.pixels = pixels;
  // Origins are rounded to whole pixels; the width and height stay as measured.
  if (item.kind == UiItem::Kind::Button)
    out.rect = {std::round(item.rect.x + 0.5f * (item.rect.w - w)), std::round(item.rect.y + 0.5f * (item.rect.h - h)), w, h};
  else
    out.rect = {std::round(item.rect.x), std::round(item.rect.y), w, h};
  return true;
}

}  // namespace terminus::sdl
