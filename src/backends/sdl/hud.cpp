/*
 * Paints the window's HUD and the scene's UI items through one overlay. For each frame draw()
 * calls beginPaint to set the canvas scale and offsets, fills places_ and colours_, asks
 * frameLayers for the ordered list and hands each entry to the method that paints it. Those
 * methods read this shared state, so they rely on draw() having set it first. drawLoading is a
 * separate full screen that needs only the canvas values.
 */
#include "backends/sdl/hud.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstdio>

#include "backends/sdl/input_bridge.h"
#include "backends/sdl/touch_controls.h"
#include "backends/sdl/ui_overlay.h"
#include "backends/sdl/view_math.h"
#include "engine/kits/guidance_kit.h"
#include "engine/ui_layout.h"
#include "platform/camera.h"
#include "platform/guide_marker.h"
#include "platform/scene_object.h"
#include "platform/ui_text.h"

namespace terminus::sdl {

namespace {

constexpr Color kPanel{0.05f, 0.07f, 0.10f, 0.62f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kAmber{1.0f, 0.80f, 0.25f, 1};
constexpr Color kArrow{1.0f, 0.78f, 0.15f, 1};
// A replay's line: a colour of its own, so it is not taken for the game's HUD.
constexpr Color kReplayCyan{0.35f, 0.90f, 1.0f, 1};
constexpr Color kTouchIdle{1, 1, 1, 0.18f};
constexpr Color kTouchHeld{1.0f, 0.80f, 0.25f, 0.45f};
// Degrees to radians, pi / 180.
constexpr float kRadians = 0.01745329252f;
constexpr float kBeaconLift = 4;  // m above the marker's object, over a stop's shelter roof

/// "85 m", "1.2 km".
std::string distanceText(float metres) {
  char buf[32];
  // From 995 m one decimal of a kilometre already rounds to "1.0", so the text goes from "995 m"
  // to "1.0 km" and never shows "1000 m".
  if (metres < 995) std::snprintf(buf, sizeof buf, "%.0f", double(metres));
  else std::snprintf(buf, sizeof buf, "%.1f", double(metres) / 1000);
  return fillIn(metres < 995 ? N_("%s m") : N_("%s km"), {buf});
}

/// A triangle drawn over a slightly larger one of `rim`'s colour (the same centre).
void rimmedTriangle(UiOverlay& overlay, Vec3 a, Vec3 b, Vec3 c, Color fill, const GuidanceColours& colours, float rim) {
  if (colours.rimmed && rim > 0) {
    const Vec3 m{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, 0};
    // Pushes a corner away from the centroid by twice the rim; on an equilateral triangle that
    // moves each side out by exactly one rim. A corner lying on the centroid stays put, which
    // avoids dividing by zero.
    auto out = [&](Vec3 p) {
      const float dx = p.x - m.x, dy = p.y - m.y, d = std::sqrt(dx * dx + dy * dy);
      return d > 0 ? Vec3{p.x + dx / d * rim * 2, p.y + dy / d * rim * 2, 0} : p;
    };
    overlay.fillTriangle(out(a), out(b), out(c), colours.rim);
  }
  overlay.fillTriangle(a, b, c, fill);
}

}  // namespace

GuidanceColours guidanceColours(bool highContrast) {
  if (highContrast)
    return {.cue = {0.10f, 0.42f, 1.0f, 1}, .rim = {1, 1, 1, 1}, .ahead = {0.45f, 0.72f, 1.0f, 1},
            .behind = {1.0f, 0.55f, 0.05f, 1}, .rimmed = true};
  // Without high contrast the rim colour is only a filler: rimmed is false, and the drawing code
  // tests that before painting a rim.
  return {.cue = kArrow, .rim = kArrow, .ahead = {0.55f, 0.95f, 0.55f, 1}, .behind = kAmber, .rimmed = false};
}

// Only the horizontal position is centred; `top` is the text's upper edge. Positions are rounded
// to whole pixels.
void Hud::centred(std::string_view text, float centreX, float top, float pixels, Color color) {
  auto [w, h] = overlay_.measure(text, pixels);
  overlay_.print(text, std::round(centreX - w / 2), std::round(top), pixels, color);
}

void Hud::clearLine(std::string_view text, float pixels, Color color, const std::vector<UiRect>& clear) {
  // The text at the interface's size; the plate round it and the places tried on the canvas.
  const float px = pixels * places_.canvas * places_.banner.scale;
  auto [w, h] = overlay_.measure(text, px);
  const float pad = kHintPad;
  // hintPlace works in reference pixels, so the measured size is divided by the canvas scale and
  // the plate is converted back afterwards. At scale 2 a 300 x 40 pixel text becomes 150 x 20, its
  // plate 170 x 30, and the drawn plate 340 x 60 pixels.
  const auto place = hintPlace(w / scale_, h / scale_, clear);
  if (!place) return;  // nowhere clear of the scene's buttons: better unsaid than in the way
  const UiRect plate = UiCanvas{scale_, left_, top_}.place(*place);
  overlay_.fill(plate, kPanel);
  // These offsets must match the padding hintPlace adds: kHintPad at the sides, half of it above
  // and below.
  overlay_.print(text, std::round(plate.x + pad * scale_), std::round(plate.y + pad / 2 * scale_), px, color);
}

// Needs a target: draw() lists the arrow panel only when guidance has both a target and a player.
void Hud::arrowPanel(const GuidanceKit& g) {
  const GuideMarker* target = g.target();
  const UiRect panel = places_.arrow.rect;
  const float u = places_.canvas * places_.arrow.scale;
  overlay_.fill(panel, kPanel);
  // kArrowPanel is 62 high, so 31 puts the arrow at mid-height, as far from the left edge as from
  // the top. The rimmed head has a smaller radius to leave room for its outline.
  const float cx = panel.x + 31 * u, cy = panel.y + 31 * u, r = (colours_.rimmed ? 19 : 22) * u;
  const float turn = g.bearing() * kRadians, c = std::cos(turn), s = std::sin(turn);
  // An arrowhead pointing up (ahead), turned clockwise by the bearing.
  auto at = [&](float x, float y) { return Vec3{cx + (x * c - y * s) * r, cy + (x * s + y * c) * r, 0}; };
  // Screen y grows downwards, so (0, -1) is up. At a bearing of 90 degrees c is 0 and s is 1, and
  // the tip lands at (cx + r, cy), pointing right. The notch makes the head concave, which is why
  // it is filled as two triangles sharing the edge from tip to notch.
  const Vec3 tip = at(0, -1), leftWing = at(-0.75f, 0.85f), rightWing = at(0.75f, 0.85f), notch = at(0, 0.35f);
  if (colours_.rimmed) {
    // The outline of the whole head, so the rim does not cut across its middle.
    const float e = 2.5f * u;
    auto off = [&](Vec3 p, Vec3 from) {
      const float dx = p.x - from.x, dy = p.y - from.y, d = std::sqrt(dx * dx + dy * dy);
      return d > 0 ? Vec3{p.x + dx / d * e, p.y + dy / d * e, 0} : p;
    };
    const Vec3 mid{cx, cy, 0};
    overlay_.fillTriangle(off(tip, mid), off(leftWing, mid), off(notch, tip), colours_.rim);
    overlay_.fillTriangle(off(tip, mid), off(notch, tip), off(rightWing, mid), colours_.rim);
  }
  overlay_.fillTriangle(tip, leftWing, notch, colours_.cue);
  overlay_.fillTriangle(tip, notch, rightWing, colours_.cue);
  // A marker without a label shows its object's name.
  const std::string label = target->label.empty() ? target->object().name() : target->label;
  overlay_.print(label, std::round(panel.x + 64 * u), std::round(panel.y + 6 * u), 22 * u, kWhite);
  overlay_.print(distanceText(g.distance()), std::round(panel.x + 64 * u), std::round(panel.y + 34 * u), 20 * u,
                 colours_.rimmed ? colours_.ahead : kAmber);
}

std::optional<Vec3> Hud::beaconPoint(const GuidanceKit& g, const Camera& camera, int width, int height) const {
  const SceneObject& eye = camera.object();
  // A camera with unusable values still gives a valid projection: a field of view that is not
  // finite becomes 60, others are kept within 1 to 179 degrees, and the far plane ends up beyond
  // the near one.
  const float fov = std::isfinite(camera.fieldOfView) ? std::clamp(camera.fieldOfView, 1.0f, 179.0f) : 60.0f;
  const float nearClip = std::isfinite(camera.nearClip) && camera.nearClip > 0 ? camera.nearClip : 0.3f;
  const float farClip = std::isfinite(camera.farClip) && camera.farClip > nearClip ? camera.farClip : nearClip + 1000;
  const Mat4 viewProjection =
      perspective(fov, float(width) / float(height), nearClip, farClip) * viewMatrix(eye.position(), eye.rotation());
  float clip[4];
  viewProjection.apply(g.target()->object().position() + Vec3{0, kBeaconLift, 0}, clip);
  // This test has to come before the divisions by clip[3]: a value of zero or below would blow up
  // or mirror the point.
  if (clip[3] <= nearClip) return std::nullopt;  // behind the camera: the arrow alone says where
  // Maps -1..1 to pixels, with y turned over because the screen counts down from the top. In a
  // 1280 x 720 window, 0.5 on both axes gives x 960 and y 180.
  const float x = (clip[0] / clip[3] * 0.5f + 0.5f) * float(width);
  const float y = (0.5f - clip[1] / clip[3] * 0.5f) * float(height);
  if (x < 0 || y < 0 || x > float(width) || y > float(height)) return std::nullopt;
  // Not under the arrow's own panel, which says the same.
  const UiRect a = places_.arrow.rect;
  const float u = places_.canvas * places_.arrow.scale;
  // The panel grown by 10 at each side, 8 above and 30 below, since the beacon's mark and distance
  // text extend round its point. At scale 1 without offsets, 976, 96, 280 x 62 becomes 966, 88,
  // 300 x 100.
  const UiRect panel{a.x - 10 * u, a.y - 8 * u, a.w + 20 * u, a.h + 38 * u};
  if (panel.contains(x, y)) return std::nullopt;
  return Vec3{x, y, 0};
}

void Hud::beacon(const GuidanceKit& g, Vec3 at) {
  const float u = places_.canvas * places_.arrow.scale, x = at.x, y = at.y, r = 14 * u;
  // A downward chevron over the marker, the same size however far away it is.
  rimmedTriangle(overlay_, {x - r, y - r, 0}, {x + r, y - r, 0}, {x, y + 0.4f * r, 0}, colours_.cue, colours_, 1.5f * u);
  // The smaller dark triangle over the upper part leaves a V of the cue colour. Its lower tip
  // stops at y - 0.25 r, above the outer tip at y + 0.4 r.
  overlay_.fillTriangle({x - 0.5f * r, y - r, 0}, {x + 0.5f * r, y - r, 0}, {x, y - 0.25f * r, 0}, kPanel);
  centred(distanceText(g.distance()), x, y + 0.6f * r, 18 * u, kWhite);
}

void Hud::banner(const GuidanceKit& g) {
  const UiRect band = places_.banner.rect;
  const float u = places_.canvas * places_.banner.scale;
  overlay_.fill(band, kPanel);
  // A long text in a long language is drawn smaller, never past the band.
  const float room = band.w - 24 * u;
  // Shrinks the size in proportion to the excess width. At u = 1 the room is 600 - 24 = 576, so a
  // text 720 wide at size 28 is drawn at 22.4. The label and the text are fitted separately, so
  // one may shrink without the other.
  auto fitted = [&](std::string_view text, float pixels) {
    const float w = overlay_.measure(text, pixels).first;
    return w > room && w > 0 ? pixels * room / w : pixels;
  };
  centred(g.bannerLabel(), band.x + band.w / 2, band.y + 8 * u, fitted(g.bannerLabel(), 22 * u),
          colours_.rimmed ? colours_.ahead : kAmber);
  centred(g.bannerText(), band.x + band.w / 2, band.y + 36 * u, fitted(g.bannerText(), 28 * u), kWhite);
}

// The text's first character picks the colour: "-" is ahead, "+" is behind, anything else is
// white. Whoever builds the text must keep the sign in front.
void Hud::ghostLine(std::string_view text) {
  const UiRect plate = places_.ghost.rect;
  const float u = places_.canvas * places_.ghost.scale;
  overlay_.fill(plate, kPanel);
  // Ahead and behind in two colours: read at a glance while driving.
  const Color color = text.starts_with("-") ? colours_.ahead : text.starts_with("+") ? colours_.behind : kWhite;
  centred(text, plate.x + plate.w / 2, plate.y + 6 * u, 26 * u, color);
}

void Hud::notice(std::string_view text) {
  auto [w, h] = overlay_.measure(text, 26 * scale_);
  const float pad = 18 * scale_;
  // Sized to the text, with a full pad at the sides and half a pad above and below. It uses the
  // canvas scale alone, so the player's interface size does not change it.
  const UiRect plate{left_ + 640 * scale_ - w / 2 - pad, top_ + 300 * scale_, w + 2 * pad, h + pad};
  overlay_.fill(plate, {0.05f, 0.07f, 0.10f, 0.9f});
  overlay_.print(text, std::round(plate.x + pad), std::round(plate.y + pad / 2), 26 * scale_, kAmber);
}

void Hud::caption(std::string_view text) {
  const UiRect band = UiCanvas{scale_, left_, top_}.place(kCaptionBand);
  const float pad = 12 * scale_;
  float pixels = 26 * scale_;
  auto [w, h] = overlay_.measure(text, pixels);
  // A caption too wide for the band is shrunk and measured again, because the plate and the
  // vertical centring below need the final size. At scale 1 the room is 800 - 24 = 776, so a 970
  // wide text goes from size 26 to 20.8.
  if (w > band.w - 2 * pad && w > 0) {
    pixels *= (band.w - 2 * pad) / w;
    std::tie(w, h) = overlay_.measure(text, pixels);
  }
  const UiRect plate{std::round(band.x + (band.w - w) / 2 - pad), band.y, std::round(w + 2 * pad), band.h};
  overlay_.fill(plate, {0, 0, 0, 0.72f});
  overlay_.print(text, std::round(plate.x + pad), std::round(band.y + (band.h - h) / 2), pixels, kWhite);
}

void Hud::paused(int width, int height) {
  // Covers the whole window rather than the canvas, so any margins round the canvas are dimmed
  // too.
  overlay_.fill({0, 0, float(width), float(height)}, {0, 0, 0, 0.45f});
  centred(N_("Paused"), left_ + 640 * scale_, top_ + 310 * scale_, 48 * scale_, kWhite);
  centred(N_("The game goes on when its window has the focus again"), left_ + 640 * scale_, top_ + 376 * scale_,
          22 * scale_, {1, 1, 1, 0.8f});
}

void Hud::touchControls(const InputBridge& input) {
  // The index has to mean the same zone in kTouchZones, places_.touch and touchHeld; places_.touch
  // has room for four.
  for (size_t i = 0; i < kTouchZones.size(); ++i) {
    const UiRect r = places_.touch[i].rect;
    const float u = places_.canvas * places_.touch[i].scale;
    overlay_.fill(r, input.touchHeld(i) ? kTouchHeld : kTouchIdle);
    centred(kTouchZones[i].text, r.x + r.w / 2, r.y + r.h / 2 - 16 * u, 30 * u, kWhite);
  }
}

bool Hud::beginPaint(int width, int height) {
  // A window without area has nothing to paint, and its height would be a divisor in beaconPoint.
  // On false no overlay paint has begun, so callers return without calling endPaint.
  if (width <= 0 || height <= 0) return false;
  const UiCanvas canvas = UiCanvas::fit(width, height);
  scale_ = canvas.scale, left_ = canvas.left, top_ = canvas.top;
  overlay_.beginPaint(width, height);
  return true;
}

std::vector<LayerItem> Hud::draw(const HudFrame& frame, int width, int height) {
  if (!beginPaint(width, height)) return {};
  if (frame.places) {
    places_ = *frame.places;
  } else {
    std::vector<UiItem> none;
    // Without given places, each panel is placed at 100 percent as if it were alone; there are no
    // UI items to make room for.
    places_ = scaleFrame(none, UiCanvas{scale_, left_, top_}, 100, false, false, nullptr);
  }
  colours_ = guidanceColours(frame.highContrast);
  const GuidanceKit* g = frame.guidance;
  // Both the arrow panel and the beacon depend on this flag, which is what lets them use target()
  // without a check of their own.
  const bool guided = g && g->target() && g->player();
  std::optional<Vec3> beaconAt;
  // Must come after places_ is set, since beaconPoint drops a point that falls under the arrow
  // panel.
  if (guided && frame.camera) beaconAt = beaconPoint(*g, *frame.camera, width, height);
  const std::vector<LayerItem> layers = frameLayers({
      .ui = frame.ui,
      .beacon = beaconAt.has_value(),
      .arrow = guided,
      .ghostLine = !frame.ghostLine.empty(),
      .banner = g && g->banner() != GuidanceKit::Banner::None,
      .notice = !frame.notice.empty(),
      .touch = frame.touch && frame.touch->touchShown(),
      .caption = !frame.caption.empty(),
      .demo = frame.demo,
      .hint = !frame.hint.empty(),
      .replay = !frame.replay.empty(),
      .focusPaused = frame.focusPaused,
  });
  for (const LayerItem& item : layers) {
    // Only entries made from frame.ui carry an index, so the pointer is not null here.
    if (item.ui >= 0) {
      overlay_.drawItem((*frame.ui)[size_t(item.ui)], scale_, frame.hovered, frame.held);
      continue;
    }
    // These names must match the strings in frameLayers exactly; one without a branch draws
    // nothing. "world" has none on purpose, as the renderer draws the scene.
    const std::string_view what = item.what;
    // The beacon entry is listed only when beaconAt holds a point, so the dereference is valid.
    if (what == "beacon") beacon(*g, *beaconAt);
    else if (what == "arrow panel") arrowPanel(*g);
    else if (what == "ghost line") ghostLine(frame.ghostLine);
    else if (what == "banner") banner(*g);
    else if (what == "notice") notice(frame.notice);
    else if (what == "touch controls") touchControls(*frame.touch);
    else if (what == "caption") caption(frame.caption);
    else if (what == "demo banner") clearLine(N_("DEMO  -  press any key to play"), 26, kAmber, frame.keepClear);
    else if (what == "hint") clearLine(frame.hint, 18, kWhite, frame.keepClear);
    else if (what == "replay line") clearLine(frame.replay, 18, kReplayCyan, frame.keepClear);
    else if (what == "focus pause") paused(width, height);
  }
  overlay_.endPaint();
  return layers;
}

void Hud::drawLoading(std::string_view stage, double done, int width, int height) {
  if (!beginPaint(width, height)) return;
  // An opaque fill over the whole window hides whatever was there before.
  overlay_.fill({0, 0, float(width), float(height)}, {0.09f, 0.12f, 0.17f, 1});
  centred(N_("Loading"), left_ + 640 * scale_, top_ + 300 * scale_, 40 * scale_, kWhite);
  const UiRect bar{left_ + 340 * scale_, top_ + 370 * scale_, 600 * scale_, 22 * scale_};
  overlay_.fill(bar, {1, 1, 1, 0.15f});
  // Clamping keeps the bar inside its track: 0.25 fills 150 of 600 reference pixels, and 1.2 fills
  // all of it.
  overlay_.fill({bar.x, bar.y, bar.w * float(std::clamp(done, 0.0, 1.0)), bar.h}, kAmber);
  centred(stage, left_ + 640 * scale_, top_ + 404 * scale_, 22 * scale_, {1, 1, 1, 0.8f});
  overlay_.endPaint();
}

}  // namespace terminus::sdl
