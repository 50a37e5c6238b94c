/*
 * Draws the UI as textured, tinted triangles gathered into batches. A frame runs layout, which
 * fills items_ and places_, then beginPaint, the drawing calls, and endPaint. Drawing calls append
 * vertices in framebuffer pixels to batch_, and useTexture flushes the batch whenever the texture
 * or its coverage mode changes, so things appear in the order they were drawn, later ones on top.
 * Solid shapes use a one-pixel white texture and so share the shader with images and text.
 */
#include "backends/sdl/ui_overlay.h"

#include <algorithm>
#include <cmath>

#include "backends/sdl/gl_program.h"
#include "backends/sdl/gl_window.h"
#include "backends/sdl/scene_draw_list.h"
#include "backends/sdl/text_fit.h"
#include "engine/log.h"
#include "engine/messages.h"
#include "platform/sprite.h"
#include "platform/text_label.h"
#include "platform/ui_button.h"

namespace terminus::sdl {

namespace {

// Positions arrive in pixels from the top left with y down, and clip space has y up, hence the
// flip. In an 800 x 600 viewport (400, 0) becomes (0, 1) and (0, 600) becomes (-1, -1).
const char* kVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// Font atlases hold coverage in the red channel; images and the plain white texture are
// colour, tinted by the vertex colour.
const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uCoverage;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = uCoverage == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

constexpr Color kButtonFill{0.15f, 0.34f, 0.60f, 0.92f};
constexpr Color kButtonHover{0.21f, 0.44f, 0.74f, 0.95f};
constexpr Color kButtonHeld{0.10f, 0.24f, 0.44f, 0.95f};
constexpr Color kButtonDimmed{0.42f, 0.43f, 0.46f, 0.55f};
constexpr Color kButtonEdge{1, 1, 1, 0.35f};
constexpr float kDimmedAlpha = 0.45f;   // captions and faces of buttons that refuse presses
constexpr float kEdgePixels = 2;        // reference pixels
constexpr float kShadowPixels = 1.5f;   // down and right, for text 24 pixels tall

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

}  // namespace

// Only a shader failure is fatal: it gives null with the reason in error. A missing font costs one
// warning, and the overlay then draws everything but text.
std::unique_ptr<UiOverlay> UiOverlay::create(const GlWindow& window, Logger& log, TextureCache& images,
                                             std::filesystem::path contentRoot, std::string& error) {
  std::unique_ptr<UiOverlay> o(new UiOverlay(window.gl(), images, std::move(contentRoot)));
  const GlApi& gl = o->gl_;
  o->program_ = buildProgram(gl, window.shaderHeader(), kVertexShader, kFragmentShader, error);
  if (!o->program_) {
    error = "UI shaders: " + error;
    return nullptr;
  }
  o->uViewport_ = gl.getUniformLocation(o->program_, "uViewport");
  o->uTexture_ = gl.getUniformLocation(o->program_, "uTexture");
  o->uCoverage_ = gl.getUniformLocation(o->program_, "uCoverage");
  gl.genVertexArrays(1, &o->vao_);
  gl.bindVertexArray(o->vao_);
  gl.genBuffers(1, &o->vbo_);
  gl.bindBuffer(GL_ARRAY_BUFFER, o->vbo_);
  // The attribute offsets mirror Vertex: two floats of position, two of texture coordinates at
  // byte 8, four of colour at byte 16. Each vertexAttribPointer call records the buffer bound at
  // that moment, so the vertex buffer is bound first. A change to Vertex must be matched here and
  // in the shader.
  const GLsizei stride = sizeof(Vertex);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl.enableVertexAttribArray(1);
  gl.vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
  gl.enableVertexAttribArray(2);
  gl.vertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
  gl.bindVertexArray(0);
  const unsigned char white[4] = {255, 255, 255, 255};
  o->white_ = makeTexture(gl, 1, 1, GL_RGBA8, GL_RGBA, white);

  std::string why;
  o->font_ = Font::findDefault(o->root_, why);
  if (!o->font_) log.warning("UI", why + "; labels are not drawn");
  return o;
}

// Font atlases hold only coverage until printAsIs gives them textures, so those textures are
// released here; sprite textures belong to the TextureCache and are left alone. The GL context
// must still be current.
UiOverlay::~UiOverlay() {
  if (font_)
    for (Font::Atlas* a : font_->atlases())
      if (a->texture) gl_.deleteTextures(1, &a->texture);
  if (white_) gl_.deleteTextures(1, &white_);
  if (vbo_) gl_.deleteBuffers(1, &vbo_);
  if (vao_) gl_.deleteVertexArrays(1, &vao_);
  if (program_) gl_.deleteProgram(program_);
}

void UiOverlay::useTexture(GLuint texture, bool coverage) {
  if (texture == batchTexture_ && coverage == batchCoverage_) return;
  // Waiting vertices were meant for the old texture, so they are drawn before the batch state
  // changes.
  flush();
  batchTexture_ = texture;
  batchCoverage_ = coverage;
}

void UiOverlay::quad(UiRect r, Color c, float u0, float v0, float u1, float v1) {
  Vertex a{r.x, r.y, u0, v0, c.r, c.g, c.b, c.a}, b{r.x + r.w, r.y, u1, v0, c.r, c.g, c.b, c.a};
  Vertex d{r.x, r.y + r.h, u0, v1, c.r, c.g, c.b, c.a}, e{r.x + r.w, r.y + r.h, u1, v1, c.r, c.g, c.b, c.a};
  // Two triangles share the diagonal from top left to bottom right. The caller picks the texture
  // with useTexture beforehand.
  for (const Vertex& v : {a, b, e, a, e, d}) batch_.push_back(v);
}

// Relies on the program, vertex array and buffer that beginPaint bound. The texture is bound here
// and not in useTexture, so a texture created in the meantime, which makeTexture leaves bound,
// cannot end up on a waiting batch.
void UiOverlay::flush() {
  if (batch_.empty()) return;
  gl_.bindTexture(GL_TEXTURE_2D, batchTexture_);
  gl_.uniform1i(uCoverage_, batchCoverage_ ? 1 : 0);
  gl_.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(Vertex)), batch_.data(), GL_STREAM_DRAW);
  gl_.drawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
  batch_.clear();
}

// Text that placeText has already translated goes straight to printAsIs, so it is not looked up a
// second time.
void UiOverlay::print(std::string_view text, float x, float y, float pixels, Color c) {
  printAsIs(translate(catalogue_, text), x, y, pixels, c);
}

void UiOverlay::printAsIs(std::string_view text, float x, float y, float pixels, Color c) {
  // A script may write any size; only a real one is drawn.
  if (!font_ || !std::isfinite(pixels) || !(pixels > 0) || !std::isfinite(x) || !std::isfinite(y)) return;
  Font::Atlas& atlas = font_->atlasFor(pixels);
  // An atlas is uploaded the first time text of its size is drawn, and its texture is kept for
  // later frames.
  if (!atlas.texture)
    atlas.texture = makeTexture(gl_, atlas.width, atlas.height, GL_R8, GL_RED, atlas.coverage.data());
  useTexture(atlas.texture, true);
  glyphs_.clear();
  // The offset grows with the text but is at least one whole pixel: 24-pixel text gives 1.5,
  // rounded to 2, 48-pixel text gives 3, and 6-pixel text gives 0.375, raised to 1. The shadow's
  // quads are queued before the text's, so the text covers them, and both share one batch.
  float shadow = std::max(1.0f, std::round(kShadowPixels * pixels / 24.0f));
  font_->layout(atlas, text, pixels, x + shadow, y + shadow, glyphs_);
  for (const auto& q : glyphs_) quad({q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0}, {0, 0, 0, c.a * 0.45f}, q.u0, q.v0, q.u1, q.v1);
  glyphs_.clear();
  font_->layout(atlas, text, pixels, x, y, glyphs_);
  for (const auto& q : glyphs_) quad({q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0}, c, q.u0, q.v0, q.u1, q.v1);
}

// Translates as print does, so the size matches what print would draw. Without a font, or for a
// size that is not drawn, it is zero.
std::pair<float, float> UiOverlay::measure(std::string_view text, float pixels) {
  if (!font_ || !std::isfinite(pixels) || !(pixels > 0)) return {0.0f, 0.0f};
  float w = 0, h = 0;
  font_->measure(font_->atlasFor(pixels), translate(catalogue_, text), pixels, w, h);
  return {w, h};
}

void UiOverlay::fill(UiRect r, Color c) {
  useTexture(white_, false);
  quad(r, c);
}

void UiOverlay::fillTriangle(Vec3 a, Vec3 b, Vec3 c, Color color) {
  useTexture(white_, false);
  vertex(a.x, a.y, color);
  vertex(b.x, b.y, color);
  vertex(c.x, c.y, color);
}

void UiOverlay::beginPaint(int width, int height) {
  gl_.viewport(0, 0, width, height);
  gl_.disable(GL_DEPTH_TEST);
  gl_.enable(GL_BLEND);
  gl_.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The program must be in use before its uniforms are set, because glUniform calls act on the
  // current program.
  gl_.useProgram(program_);
  gl_.uniform2f(uViewport_, float(width), float(height));
  gl_.uniform1i(uTexture_, 0);
  gl_.activeTexture(GL_TEXTURE0);
  gl_.bindVertexArray(vao_);
  gl_.bindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Real textures have non-zero names, so the first useTexture of the frame always sets up its
  // batch afresh and nothing carries over from the last frame.
  batchTexture_ = 0;
}

void UiOverlay::endPaint() {
  // The last batch has no texture change after it to push it out, so it is flushed while the
  // vertex array is still bound and blending is still on.
  flush();
  gl_.bindVertexArray(0);
  gl_.disable(GL_BLEND);
}

// Expects a Button item, since the part is cast unchecked. A button that refuses presses looks
// dimmed even when held or hovered, and held wins over hovered.
void UiOverlay::drawButton(const UiItem& item, float scale, bool hovered, bool held) {
  const auto& button = static_cast<const UiButton&>(*item.part);
  const bool live = button.interactable;
  UiRect r = item.rect;
  if (item.face) {
    // A face without an image is a plain tinted quad, not a missing file.
    const GLuint texture = item.face->image.empty() ? 0 : image(item.face->image).texture;
    // An image that failed to load also has texture 0, so it falls back to the same white quad in
    // the face's tint.
    useTexture(texture ? texture : white_, false);
    Color tint = item.face->rgba();
    float lift = !live ? 1.0f : held ? 0.8f : hovered ? 1.12f : 1.0f;
    // Brightening is capped per channel: a red of 0.95 hovered would be 1.064 and becomes 1. Only
    // the alpha is dimmed on a button that refuses presses.
    tint = {std::min(1.0f, tint.r * lift), std::min(1.0f, tint.g * lift), std::min(1.0f, tint.b * lift),
            tint.a * (live ? 1.0f : kDimmedAlpha)};
    quad(r, tint);
  } else {
    useTexture(white_, false);
    quad(r, !live ? kButtonDimmed : held ? kButtonHeld : hovered ? kButtonHover : kButtonFill);
    // The edge follows the canvas scale in whole pixels: 3 at scale 1.5, and never under 1, so it
    // does not vanish on small screens. The side strips start below the top strip and stop above
    // the bottom one; overlapping corners would blend the translucent edge twice and show
    // brighter.
    float e = std::max(1.0f, std::round(kEdgePixels * scale));
    Color edge = withAlpha(kButtonEdge, live ? 1.0f : kDimmedAlpha);
    quad({r.x, r.y, r.w, e}, edge);
    quad({r.x, r.y + r.h - e, r.w, e}, edge);
    quad({r.x, r.y + e, e, r.h - 2 * e}, edge);
    quad({r.x + r.w - e, r.y + e, e, r.h - 2 * e}, edge);
  }
  PlacedText caption;
  if (font_ && item.caption && placeText(*font_, catalogue_, item, scale, caption))
    printAsIs(caption.text, caption.rect.x, caption.rect.y, caption.pixels,
              withAlpha(item.caption->rgba(), live ? 1.0f : kDimmedAlpha));
}

// Run this before reading items_ or places_. It may load images, and so create textures, because a
// sprite's pixel size is passed to the layout; an empty or failed image passes none. scaleFrame
// works from the items just laid out, so the two steps cannot be swapped.
void UiOverlay::layout(const SceneDrawList& list, int width, int height, int uiScalePercent, bool guided, bool touch) {
  const UiCanvas canvas = UiCanvas::fit(width, height);
  items_ = layoutUi(list.uiParts(), canvas, [this](const Sprite& s) -> std::optional<std::pair<int, int>> {
    if (s.image.empty()) return std::nullopt;
    const Image& img = image(s.image);
    if (!img.texture) return std::nullopt;
    return std::make_pair(img.width, img.height);
  });
  places_ = scaleFrame(items_, canvas, uiScalePercent, guided, touch,
                       [this](const TextLabel& label, float pixels) { return measure(label.text, pixels); });
}

void UiOverlay::drawItem(const UiItem& item, float canvasScale, const Part* hovered, const Part* held) {
  // The item's own scale multiplies the canvas scale: 1.5 on the canvas and 1.2 on the item draw
  // 20-pixel text at 36.
  const float scale = canvasScale * item.scale;
  switch (item.kind) {
    case UiItem::Kind::Label: {
      PlacedText text;
      // placeText gives false for a size that is not drawn, and the label is then skipped.
      if (font_ && placeText(*font_, catalogue_, item, scale, text))
        printAsIs(text.text, text.rect.x, text.rect.y, text.pixels, static_cast<const TextLabel&>(*item.part).rgba());
      break;
    }
    case UiItem::Kind::Sprite: {
      const auto& sprite = static_cast<const Sprite&>(*item.part);
      GLuint texture = sprite.image.empty() ? 0 : image(sprite.image).texture;
      useTexture(texture ? texture : white_, false);
      quad(item.rect, sprite.rgba());
      break;
    }
    case UiItem::Kind::Button:
      // Hover and press are matched by the part's address, so a null hovered or held marks no
      // button.
      drawButton(item, scale, item.part == hovered, item.part == held);
      break;
  }
}

}  // namespace terminus::sdl
