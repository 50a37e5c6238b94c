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
constexpr Color kTouchIdle{1, 1, 1, 0.18f};
constexpr Color kTouchHeld{1.0f, 0.80f, 0.25f, 0.45f};
constexpr float kRadians = 0.01745329252f;
constexpr float kBeaconLift = 4;  // m above the marker's object, over a stop's shelter roof

/// "85 m", "1.2 km".
std::string distanceText(float metres) {
  char buf[32];
  if (metres < 995) std::snprintf(buf, sizeof buf, "%.0f", double(metres));
  else std::snprintf(buf, sizeof buf, "%.1f", double(metres) / 1000);
  return fillIn(metres < 995 ? N_("%s m") : N_("%s km"), {buf});
}

}  // namespace

void Hud::centred(std::string_view text, float centreX, float top, float pixels, Color color) {
  auto [w, h] = overlay_.measure(text, pixels);
  overlay_.print(text, std::round(centreX - w / 2), std::round(top), pixels, color);
}

void Hud::clearLine(std::string_view text, float pixels, Color color, const std::vector<UiRect>& clear) {
  auto [w, h] = overlay_.measure(text, pixels * scale_);
  const float pad = kHintPad;
  const auto place = hintPlace(w / scale_, h / scale_, clear);
  if (!place) return;  // nowhere clear of the scene's buttons: better unsaid than in the way
  const UiRect plate = UiCanvas{scale_, left_, top_}.place(*place);
  overlay_.fill(plate, kPanel);
  overlay_.print(text, std::round(plate.x + pad * scale_), std::round(plate.y + pad / 2 * scale_), pixels * scale_,
                 color);
}

void Hud::arrowPanel(const GuidanceKit& g) {
  const GuideMarker* target = g.target();
  const UiRect panel = UiCanvas{scale_, left_, top_}.place(kArrowPanel);
  overlay_.fill(panel, kPanel);
  const float cx = panel.x + 31 * scale_, cy = panel.y + 31 * scale_, r = 22 * scale_;
  const float turn = g.bearing() * kRadians, c = std::cos(turn), s = std::sin(turn);
  // An arrowhead pointing up (ahead), turned clockwise by the bearing.
  auto at = [&](float x, float y) { return Vec3{cx + (x * c - y * s) * r, cy + (x * s + y * c) * r, 0}; };
  const Vec3 tip = at(0, -1), leftWing = at(-0.75f, 0.85f), rightWing = at(0.75f, 0.85f), notch = at(0, 0.35f);
  overlay_.fillTriangle(tip, leftWing, notch, kArrow);
  overlay_.fillTriangle(tip, notch, rightWing, kArrow);
  const std::string label = target->label.empty() ? target->object().name() : target->label;
  overlay_.print(label, std::round(panel.x + 64 * scale_), std::round(panel.y + 6 * scale_), 22 * scale_, kWhite);
  overlay_.print(distanceText(g.distance()), std::round(panel.x + 64 * scale_), std::round(panel.y + 34 * scale_),
                 20 * scale_, kAmber);
}

std::optional<Vec3> Hud::beaconPoint(const GuidanceKit& g, const Camera& camera, int width, int height) const {
  const SceneObject& eye = camera.object();
  const float fov = std::isfinite(camera.fieldOfView) ? std::clamp(camera.fieldOfView, 1.0f, 179.0f) : 60.0f;
  const float nearClip = std::isfinite(camera.nearClip) && camera.nearClip > 0 ? camera.nearClip : 0.3f;
  const float farClip = std::isfinite(camera.farClip) && camera.farClip > nearClip ? camera.farClip : nearClip + 1000;
  const Mat4 viewProjection =
      perspective(fov, float(width) / float(height), nearClip, farClip) * viewMatrix(eye.position(), eye.rotation());
  float clip[4];
  viewProjection.apply(g.target()->object().position() + Vec3{0, kBeaconLift, 0}, clip);
  if (clip[3] <= nearClip) return std::nullopt;  // behind the camera: the arrow alone says where
  const float x = (clip[0] / clip[3] * 0.5f + 0.5f) * float(width);
  const float y = (0.5f - clip[1] / clip[3] * 0.5f) * float(height);
  if (x < 0 || y < 0 || x > float(width) || y > float(height)) return std::nullopt;
  // Not under the arrow's own panel, which says the same.
  const UiRect panel = UiCanvas{scale_, left_, top_}.place(
      {kArrowPanel.x - 10, kArrowPanel.y - 8, kArrowPanel.w + 20, kArrowPanel.h + 38});
  if (panel.contains(x, y)) return std::nullopt;
  return Vec3{x, y, 0};
}

void Hud::beacon(const GuidanceKit& g, Vec3 at) {
  const float x = at.x, y = at.y, r = 14 * scale_;
  // A downward chevron over the marker, the same size however far away it is.
  overlay_.fillTriangle({x - r, y - r, 0}, {x + r, y - r, 0}, {x, y + 0.4f * r, 0}, kArrow);
  overlay_.fillTriangle({x - 0.5f * r, y - r, 0}, {x + 0.5f * r, y - r, 0}, {x, y - 0.25f * r, 0}, kPanel);
  centred(distanceText(g.distance()), x, y + 0.6f * r, 18 * scale_, kWhite);
}

void Hud::banner(const GuidanceKit& g) {
  const UiRect band = UiCanvas{scale_, left_, top_}.place(kBannerBand);
  overlay_.fill(band, kPanel);
  // A long text in a long language is drawn smaller, never past the band.
  const float room = band.w - 24 * scale_;
  auto fitted = [&](std::string_view text, float pixels) {
    const float w = overlay_.measure(text, pixels).first;
    return w > room && w > 0 ? pixels * room / w : pixels;
  };
  centred(g.bannerLabel(), band.x + band.w / 2, band.y + 8 * scale_, fitted(g.bannerLabel(), 22 * scale_), kAmber);
  centred(g.bannerText(), band.x + band.w / 2, band.y + 36 * scale_, fitted(g.bannerText(), 28 * scale_), kWhite);
}

void Hud::ghostLine(std::string_view text) {
  const UiRect plate = UiCanvas{scale_, left_, top_}.place(kGhostLine);
  overlay_.fill(plate, kPanel);
  // Ahead is green, behind amber: read at a glance while driving.
  const Color color = text.starts_with("-") ? Color{0.55f, 0.95f, 0.55f, 1} : text.starts_with("+") ? kAmber : kWhite;
  centred(text, plate.x + plate.w / 2, plate.y + 6 * scale_, 26 * scale_, color);
}

void Hud::notice(std::string_view text) {
  auto [w, h] = overlay_.measure(text, 26 * scale_);
  const float pad = 18 * scale_;
  const UiRect plate{left_ + 640 * scale_ - w / 2 - pad, top_ + 300 * scale_, w + 2 * pad, h + pad};
  overlay_.fill(plate, {0.05f, 0.07f, 0.10f, 0.9f});
  overlay_.print(text, std::round(plate.x + pad), std::round(plate.y + pad / 2), 26 * scale_, kAmber);
}

void Hud::caption(std::string_view text) {
  const UiRect band = UiCanvas{scale_, left_, top_}.place(kCaptionBand);
  const float pad = 12 * scale_;
  float pixels = 26 * scale_;
  auto [w, h] = overlay_.measure(text, pixels);
  if (w > band.w - 2 * pad && w > 0) {
    pixels *= (band.w - 2 * pad) / w;
    std::tie(w, h) = overlay_.measure(text, pixels);
  }
  const UiRect plate{std::round(band.x + (band.w - w) / 2 - pad), band.y, std::round(w + 2 * pad), band.h};
  overlay_.fill(plate, {0, 0, 0, 0.72f});
  overlay_.print(text, std::round(plate.x + pad), std::round(band.y + (band.h - h) / 2), pixels, kWhite);
}

void Hud::paused(int width, int height) {
  overlay_.fill({0, 0, float(width), float(height)}, {0, 0, 0, 0.45f});
  centred(N_("Paused"), left_ + 640 * scale_, top_ + 310 * scale_, 48 * scale_, kWhite);
  centred(N_("The game goes on when its window has the focus again"), left_ + 640 * scale_, top_ + 376 * scale_,
          22 * scale_, {1, 1, 1, 0.8f});
}

void Hud::touchControls(const InputBridge& input) {
  const UiCanvas canvas{scale_, left_, top_};
  for (size_t i = 0; i < kTouchZones.size(); ++i) {
    const UiRect r = canvas.place(kTouchZones[i].place);
    overlay_.fill(r, input.touchHeld(i) ? kTouchHeld : kTouchIdle);
    centred(kTouchZones[i].text, r.x + r.w / 2, r.y + r.h / 2 - 16 * scale_, 30 * scale_, kWhite);
  }
}

bool Hud::beginPaint(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  const UiCanvas canvas = UiCanvas::fit(width, height);
  scale_ = canvas.scale, left_ = canvas.left, top_ = canvas.top;
  overlay_.beginPaint(width, height);
  return true;
}

std::vector<LayerItem> Hud::draw(const HudFrame& frame, int width, int height) {
  if (!beginPaint(width, height)) return {};
  const GuidanceKit* g = frame.guidance;
  const bool guided = g && g->target() && g->player();
  std::optional<Vec3> beaconAt;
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
      .focusPaused = frame.focusPaused,
  });
  for (const LayerItem& item : layers) {
    if (item.ui >= 0) {
      overlay_.drawItem((*frame.ui)[size_t(item.ui)], scale_, frame.hovered, frame.held);
      continue;
    }
    const std::string_view what = item.what;
    if (what == "beacon") beacon(*g, *beaconAt);
    else if (what == "arrow panel") arrowPanel(*g);
    else if (what == "ghost line") ghostLine(frame.ghostLine);
    else if (what == "banner") banner(*g);
    else if (what == "notice") notice(frame.notice);
    else if (what == "touch controls") touchControls(*frame.touch);
    else if (what == "caption") caption(frame.caption);
    else if (what == "demo banner") clearLine(N_("DEMO  -  press any key to play"), 26, kAmber, frame.keepClear);
    else if (what == "hint") clearLine(frame.hint, 18, kWhite, frame.keepClear);
    else if (what == "focus pause") paused(width, height);
  }
  overlay_.endPaint();
  return layers;
}

void Hud::drawLoading(std::string_view stage, double done, int width, int height) {
  if (!beginPaint(width, height)) return;
  overlay_.fill({0, 0, float(width), float(height)}, {0.09f, 0.12f, 0.17f, 1});
  centred(N_("Loading"), left_ + 640 * scale_, top_ + 300 * scale_, 40 * scale_, kWhite);
  const UiRect bar{left_ + 340 * scale_, top_ + 370 * scale_, 600 * scale_, 22 * scale_};
  overlay_.fill(bar, {1, 1, 1, 0.15f});
  overlay_.fill({bar.x, bar.y, bar.w * float(std::clamp(done, 0.0, 1.0)), bar.h}, kAmber);
  centred(stage, left_ + 640 * scale_, top_ + 404 * scale_, 22 * scale_, {1, 1, 1, 0.8f});
  overlay_.endPaint();
}

}  // namespace terminus::sdl
