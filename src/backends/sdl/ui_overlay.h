#pragma once
// UiOverlay: the 2D part of a frame, drawn over the scene: sprites, buttons and labels as
// ui_layout.h places them, in scene order, interleaved by the HUD with its own drawing in
// the order of frame_layers.h. Buttons show when the pointer is over them
// and when they are held; a button that is not interactable is drawn dimmed. Labels get a
// soft shadow so they read over any scene.
//
// Images come from the window's TextureCache (texture_cache.h), shared with the world's
// sprites.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/sdl/font.h"
#include "backends/sdl/frame_layers.h"
#include "backends/sdl/gl_api.h"
#include "backends/sdl/texture_cache.h"
#include "engine/ui_layout.h"
#include "platform/assets.h"

namespace terminus {
class Catalogue;
class Logger;
}

namespace terminus::sdl {

class GlWindow;
class SceneDrawList;

class UiOverlay {
 public:
  /// Null and `error` when the shaders do not build. A missing font is a warning: labels
  /// and captions are then not drawn.
  static std::unique_ptr<UiOverlay> create(const GlWindow& window, Logger& log, TextureCache& images,
                                           std::filesystem::path contentRoot, std::string& error);
  UiOverlay(const UiOverlay&) = delete;
  UiOverlay& operator=(const UiOverlay&) = delete;
  ~UiOverlay();

  /// The player's language for everything drawn from now on (null: English, as written).
  void setCatalogue(const Catalogue* catalogue) { catalogue_ = catalogue; }
  const Catalogue* catalogue() const { return catalogue_; }

  /// Lays out the running scene's UI for a `width` x `height` framebuffer at the player's
  /// interface size (percent), with the window's own panels among it (frame_layers.h,
  /// scaleFrame); items() and places() then hold it, in draw order (for clicks, and for the
  /// HUD to draw), until the next layout.
  void layout(const SceneDrawList& list, int width, int height, int uiScalePercent = 100, bool guided = false,
              bool touch = false);
  const std::vector<UiItem>& items() const { return items_; }
  const HudPlaces& places() const { return places_; }
  /// Draws one laid-out item, between beginPaint() and endPaint(). `scale` is the canvas's;
  /// `hovered` and `held` are the buttons under the pointer and pressed by it (or null).
  void drawItem(const UiItem& item, float scale, const Part* hovered, const Part* held);

  // -- our own drawing over the scene's (the HUD, the loading screen), framebuffer pixels --
  /// Starts drawing into a `width` x `height` framebuffer; endPaint() finishes.
  void beginPaint(int width, int height);
  void fill(UiRect r, Color c);
  void fillTriangle(Vec3 a, Vec3 b, Vec3 c, Color color);  ///< x and y of each; z unused
  /// Text `pixels` tall with its top left at (x, y), with the labels' soft shadow, in the
  /// player's language (engine/messages.h).
  void print(std::string_view text, float x, float y, float pixels, Color c);
  /// Width and height of `text` at `pixels` as print() shows it (0 without a font).
  std::pair<float, float> measure(std::string_view text, float pixels);
  void endPaint();

 private:
  using Image = TextureCache::Image;
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };

  UiOverlay(const GlApi& gl, TextureCache& images, std::filesystem::path root)
      : gl_(gl), images_(images), root_(std::move(root)) {}
  const Image& image(const std::string& file) { return images_.image(file); }
  void quad(UiRect r, Color c, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
  void useTexture(GLuint texture, bool coverage);
  void flush();
  void printAsIs(std::string_view text, float x, float y, float pixels, Color c);
  void vertex(float x, float y, Color c) { batch_.push_back({x, y, 0, 0, c.r, c.g, c.b, c.a}); }
  void drawButton(const UiItem& item, float scale, bool hovered, bool held);

  const GlApi& gl_;
  TextureCache& images_;
  std::filesystem::path root_;
  std::unique_ptr<Font> font_;
  const Catalogue* catalogue_ = nullptr;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
  GLint uViewport_ = -1, uTexture_ = -1, uCoverage_ = -1;
  std::vector<UiItem> items_;
  HudPlaces places_;
  std::vector<Vertex> batch_;
  std::vector<Font::Quad> glyphs_;
  GLuint batchTexture_ = 0;
  bool batchCoverage_ = false;
};

}  // namespace terminus::sdl
