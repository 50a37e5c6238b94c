/*
 * Loads a TrueType font and turns UTF-8 text into textured quads. A requested height is rounded to
 * a bake size, and the atlas for that size is packed on first use and then kept. Callers take an
 * atlas from atlasFor and pass it to layout or measure, which scale its glyphs to the exact height
 * asked for. The table of character ranges ties it together: it sets what is baked, the order of
 * the glyphs and how a character finds its own.
 */
#include "backends/sdl/font.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include <stb/stb_truetype.h>

#include "backends/sdl/content_file.h"
#include "engine/regular_file.h"

namespace terminus::sdl {

namespace {

struct Range {
  uint32_t first;
  int count;
};
// What the game's text needs: ASCII, Latin-1, Latin Extended-A, general punctuation
// (dashes, quotes, bullets, the ellipsis) and the euro sign.
constexpr Range kRanges[] = {{0x20, 95}, {0xA0, 96}, {0x100, 128}, {0x2013, 20}, {0x20AC, 1}};
constexpr int kMinPixels = 6, kMaxPixels = 160;
constexpr int kMaxAtlasSide = 4096;
constexpr const char* kContentFont = "fonts/ui.ttf";

/// Bake sizes: every pixel up to 24, then steps of an eighth, so text is baked within
/// about 6% of the size it is drawn at and scaled the rest of the way.
int bakeSize(float pixels) {
  // lround has no defined result for NaN or infinity, so those take the smallest size.
  int p = int(std::lround(std::isfinite(pixels) ? pixels : float(kMinPixels)));
  if (p < kMinPixels) p = kMinPixels;
  if (p > kMaxPixels) p = kMaxPixels;
  if (p <= 24) return p;
  // For 50 the step is 6 and (50 + 3) / 6 * 6 gives 48; for 160 the step is 20 and the result
  // stays 160.
  int step = std::max(1, p / 8);
  return (p + step / 2) / step * step;
}

}  // namespace

struct Font::Info {
  stbtt_fontinfo font{};
};

std::unique_ptr<Font> Font::load(const std::filesystem::path& file, std::string& error) {
  FileRead read = readRegularFile(file, kMaxMediaFileBytes);
  if (!read.text) {
    error = "the font " + file.string() + " " + read.error;
    return nullptr;
  }
  std::unique_ptr<Font> f(new Font());
  // stb_truetype keeps a pointer into these bytes instead of copying them, so data_ must stay
  // unchanged for as long as info_ is used.
  f->data_.assign(read.text->begin(), read.text->end());
  f->info_ = std::make_shared<Info>();
  // An empty file has no header to look at, so it goes straight to the error below.
  int offset = f->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f->info_->font, f->data_.data(), offset)) {
    error = file.string() + " is not a TrueType font";
    return nullptr;
  }
  return f;
}

std::unique_ptr<Font> Font::findDefault(const std::filesystem::path& contentRoot, std::string& error) {
  // The content's own font is found by a fixed name, and held to the content folder as
  // every path written in content is.
  std::error_code ec;
  // exists follows links and is false for a dangling one; is_symlink catches that case, so a
  // broken content font is reported instead of being silently replaced by the system's.
  if (std::filesystem::exists(contentRoot / kContentFont, ec) || std::filesystem::is_symlink(contentRoot / kContentFont, ec)) {
    auto path = contentFile(contentRoot, kContentFont, error);
    return path ? load(*path, error) : nullptr;
  }
  std::vector<std::filesystem::path> candidates;
  // The XDG data folders, as the desktop's own font lookup searches them.
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  std::stringstream split(list);
  for (std::string dir; std::getline(split, dir, ':');)
    if (!dir.empty()) candidates.push_back(std::filesystem::path(dir) / "fonts/truetype/dejavu/DejaVuSans.ttf");
  // The first regular file decides: if it fails to load, its error is returned and later folders
  // are not tried.
  for (const auto& c : candidates)
    if (std::filesystem::is_regular_file(c, ec)) return load(c, error);
  error = "no UI font: neither fonts/ui.ttf in the content nor DejaVu Sans (fonts-dejavu-core) was found";
  return nullptr;
}

Font::Atlas& Font::atlasFor(float pixels) {
  int size = bakeSize(pixels);
  // Keyed by the baked size, so 15.6 and 16.2 share the atlas for 16. The map holds pointers, so a
  // reference handed out earlier stays good when more sizes are added.
  auto& slot = atlases_[size];
  if (slot) return *slot;
  slot = std::make_unique<Atlas>();
  Atlas& a = *slot;
  a.pixelSize = size;
  int total = 0;
  for (const Range& r : kRanges) total += r.count;
  std::vector<stbtt_packedchar> packed(static_cast<size_t>(total));
  // Start near the area the glyphs need and grow until they fit.
  int side = 64;
  while (side < kMaxAtlasSide && side * side < total * size * size * 2 / 3) side *= 2;
  // The ranges hold 340 characters. At size 16 they are estimated at 340 * 256 * 2 / 3 = 58026
  // pixels, so the first try is 256 a side. Each retry doubles the side and packs again from a
  // cleared bitmap; the try at kMaxAtlasSide is the last, fitted or not.
  for (;; side *= 2) {
    a.width = a.height = side;
    a.coverage.assign(size_t(side) * size_t(side), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, a.coverage.data(), side, side, 0, 1, nullptr)) break;
    std::vector<stbtt_pack_range> ranges;
    size_t at = 0;
    for (const Range& r : kRanges) {
      stbtt_pack_range pr{};
      pr.font_size = float(size);
      pr.first_unicode_codepoint_in_range = int(r.first);
      pr.num_chars = r.count;
      pr.chardata_for_range = packed.data() + at;
      // Each range's results follow the previous one's in packed, the order glyphIndex counts in.
      at += size_t(r.count);
      ranges.push_back(pr);
    }
    bool fitted = stbtt_PackFontRanges(&pc, data_.data(), 0, ranges.data(), int(ranges.size())) != 0;
    stbtt_PackEnd(&pc);
    if (fitted || side >= kMaxAtlasSide) break;
  }
  a.glyphs.reserve(packed.size());
  for (const auto& p : packed) a.glyphs.push_back({p.x0, p.y0, p.x1, p.y1, p.xoff, p.yoff, p.xoff2, p.yoff2, p.xadvance});
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
  float scale = stbtt_ScaleForPixelHeight(&info_->font, float(size));
  a.ascent = float(ascent) * scale;
  // stb_truetype gives descent as a negative number below the baseline, so subtracting it adds to
  // the height.
  a.lineHeight = float(ascent - descent + gap) * scale;
  return a;
}

std::vector<Font::Atlas*> Font::atlases() {
  std::vector<Atlas*> out;
  for (auto& [size, a] : atlases_) out.push_back(a.get());
  return out;
}

bool Font::covers(uint32_t cp) const {
  bool baked = false;
  for (const Range& r : kRanges) baked = baked || (cp >= r.first && cp < r.first + uint32_t(r.count));
  // Both tests are needed: a character outside the ranges has no place in the atlas even if the
  // font knows it, and one inside them may still have no glyph in this font.
  return baked && stbtt_FindGlyphIndex(&info_->font, int(cp)) != 0;
}

// Adds the sizes of the ranges before the one that holds the character: U+00E9 is 95 + (0xE9 -
// 0xA0) = 168. The fallback index, 31, is right only while the first range starts at 0x20.
int Font::glyphIndex(uint32_t cp) const {
  int base = 0;
  for (const Range& r : kRanges) {
    if (cp >= r.first && cp < r.first + uint32_t(r.count)) return base + int(cp - r.first);
    base += r.count;
  }
  return '?' - 0x20;
}

void Font::layout(const Atlas& a, std::string_view text, float pixels, float x, float y, std::vector<Quad>& out) const {
  if (a.glyphs.empty()) return;
  const float k = pixels / float(a.pixelSize);
  const float iw = 1.0f / float(a.width), ih = 1.0f / float(a.height);
  // y is the top of the line, while glyph offsets are measured from the baseline, hence the scaled
  // ascent.
  float penX = x, baseline = y + a.ascent * k;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = nextCodepoint(text, i);
    if (cp == '\n') {
      penX = x;
      baseline += a.lineHeight * k;
      continue;
    }
    const Glyph& g = a.glyphs[size_t(glyphIndex(cp))];
    // A glyph without width, such as the space, gives no quad but still moves the pen.
    if (g.x1 > g.x0) {
      // Whole pixels for the corner keep small text sharp.
      float x0 = std::round(penX + g.xoff * k), y0 = std::round(baseline + g.yoff * k);
      out.push_back({x0, y0, x0 + (g.xoff2 - g.xoff) * k, y0 + (g.yoff2 - g.yoff) * k, g.x0 * iw, g.y0 * ih, g.x1 * iw,
                     g.y1 * ih});
    }
    // The pen keeps its fraction; only the quads are rounded, so rounding errors do not add up
    // along a line.
    penX += g.advance * k;
  }
}

// Sums the same advances as layout, so the two must change together. Empty text has no lines and
// no height; a trailing newline counts as one more line.
void Font::measure(const Atlas& a, std::string_view text, float pixels, float& width, float& height) const {
  const float k = pixels / float(a.pixelSize);
  float line = 0;
  int lines = text.empty() ? 0 : 1;
  width = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = nextCodepoint(text, i);
    if (cp == '\n') {
      width = std::max(width, line);
      line = 0;
      ++lines;
      continue;
    }
    if (!a.glyphs.empty()) line += a.glyphs[size_t(glyphIndex(cp))].advance * k;
  }
  // The last line has no newline after it to compare it with the widest, so that is done here.
  width = std::max(width, line);
  height = float(lines) * a.lineHeight * k;
}

// i must be below the size of the text. It moves by at least one byte even on malformed input, so
// loops over the text end.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t j) { return uint32_t(static_cast<unsigned char>(s[j])); };
  uint32_t lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra = (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || i + size_t(extra) > s.size()) return 0xFFFD;
  // Keeps the lead byte's payload: 5, 4 or 3 bits for one, two or three following bytes. For E2 82
  // AC, cp goes from 2 to 0x82 to 0x20AC, the euro sign.
  uint32_t cp = lead & (0x3Fu >> extra);
  for (int k = 0; k < extra; ++k) {
    uint32_t b = byte(i + size_t(k));
    if ((b & 0xC0) != 0x80) return 0xFFFD;  // the next call starts again at this byte
    cp = (cp << 6) | (b & 0x3F);
  }
  // The following bytes are skipped only once all have passed the check.
  i += size_t(extra);
  return cp;
}

}  // namespace terminus::sdl
