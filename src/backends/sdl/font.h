#pragma once
// Font: a TrueType font for the UI, baked with stb_truetype into one 8-bit coverage atlas
// per pixel size on first use (Latin, Latin-1, Latin Extended-A, typographic quotes and
// dashes, the euro sign; anything else shows as '?'). Text is UTF-8; '\n' starts a line.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace terminus::sdl {

class Font {
 public:
  struct Glyph {
    uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // in the atlas, pixels
    float xoff = 0, yoff = 0, xoff2 = 0, yoff2 = 0, advance = 0;
  };
  struct Atlas {
    int pixelSize = 0;
    int width = 0, height = 0;
    std::vector<unsigned char> coverage;  // width x height, row 0 at the top
    std::vector<Glyph> glyphs;            // in the order of the baked ranges
    float ascent = 0, lineHeight = 0;     // pixels
    unsigned texture = 0;                 // the renderer's GL texture, 0 until uploaded
  };
  struct Quad {
    float x0, y0, x1, y1;  // pixels, y down
    float u0, v0, u1, v1;
  };

  /// Reads a TrueType file; null and `error` when it cannot be read or is not a font.
  static std::unique_ptr<Font> load(const std::filesystem::path& file, std::string& error);
  /// The UI font: fonts/ui.ttf in the content folder if there is one, else DejaVu Sans
  /// from the system's font folders (Debian's fonts-dejavu-core).
  static std::unique_ptr<Font> findDefault(const std::filesystem::path& contentRoot, std::string& error);

  /// The atlas for text `pixels` tall (sizes are rounded to a few steps, so resizing the
  /// window bakes a bounded number of atlases). Valid as long as the font.
  Atlas& atlasFor(float pixels);
  /// Every atlas baked so far (the renderer frees their textures).
  std::vector<Atlas*> atlases();

  /// Quads of `text` drawn `pixels` tall with its first line's top at (x, y).
  void layout(const Atlas& atlas, std::string_view text, float pixels, float x, float y, std::vector<Quad>& out) const;
  /// Whether `codepoint` is drawn as itself: it is among the baked ranges and the font has
  /// a glyph for it (else it shows as '?' or as the font's empty box).
  bool covers(uint32_t codepoint) const;
  /// Width of the widest line and height of all lines, in pixels.
  void measure(const Atlas& atlas, std::string_view text, float pixels, float& width, float& height) const;

 private:
  Font() = default;
  int glyphIndex(uint32_t codepoint) const;

  std::vector<unsigned char> data_;
  struct Info;
  std::shared_ptr<Info> info_;  // stb_truetype's font info, kept out of this header
  std::map<int, std::unique_ptr<Atlas>> atlases_;
};

/// Decodes one UTF-8 character at `i` and moves past it; malformed bytes give U+FFFD.
uint32_t nextCodepoint(std::string_view text, size_t& i);

}  // namespace terminus::sdl
