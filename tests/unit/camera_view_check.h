#pragma once
// The vehicle always in view, checked while a driver plays a shipped level. A driver is a
// function that plays one level given a hook to call on the run's Host before anything runs
// (the check's kits go there); the autopilot driver plays the level's campaign play-test.
// Another driver (one that reads only the screen) plugs in the same way.
//
// Every frame in which a chase rig follows a vehicle, after the cameras have moved:
//   - the line from the rendering camera to the vehicle's middle meets no static collider
//     and no drawn static mesh (SightLines, radius 0);
//   - the camera is not under the ground (no ground surface just above it).
// Every `renderEvery` frames the real renderer draws the view off screen (SDL's offscreen
// driver) at 320 x 180 and at least a tenth of it must be open: sampled pixels in the sky's
// colours, or whose line of sight runs 80 m without meeting anything, or meets the ground
// first deeper in the view than the vehicle (the way ahead: a street between tall houses,
// the track through a finish gate). Scenery close round the camera leaves little open.
// Faults are reported by level and game time, runs of frames with the same fault as one
// line.
//
// A driver that plays levels its own way makes a LevelDriver that builds its Host, calls
// `attach(host)` before its first frame, plays the level and says whether it was completed;
// the guide driver (guideDriver) is one: the level set up as its menu button would, as
// `terminus demo --driver guide` does, and driven from what the screen shows.
#include <stdlib.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/demo_levels.h"
#include "backends/headless/headless_game.h"
#include "backends/sdl/gl_window.h"
#include "backends/sdl/scene_draw_list.h"
#include "backends/sdl/scene_renderer.h"
#include "backends/sdl/screenshot.h"
#include "backends/sdl/texture_cache.h"
#include "engine/flow_scenes.h"
#include "engine/host.h"
#include "engine/kits/camera_kit.h"
#include "engine/playtest/playtest_runner.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"
#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/scene.h"
#include "temp_folder.h"

namespace terminus::test {

struct LevelRun {
  std::string name;           ///< "bus level 3", "jeep level 12"
  std::string flow;           ///< "bus", "jeep"
  int number = 0;             ///< from 1
  std::filesystem::path play; ///< its campaign play-test (the autopilot's drive)
};

inline void PrintTo(const LevelRun& level, std::ostream* os) { *os << level.name; }

/// Plays one level, calling `attach` with the run's Host before anything runs. False, with
/// `why`, when the level was not played through.
using LevelDriver = std::function<bool(const LevelRun&, const std::function<void(Host&)>& attach, std::string& why)>;

/// The twenty bus levels and the twelve jeep levels.
inline std::vector<LevelRun> everyLevel() {
  std::vector<LevelRun> out;
  const std::filesystem::path plays = std::filesystem::path(TERMINUS_SOURCE_DIR) / "tests" / "playtests";
  auto add = [&](const char* flow, const char* folder, int count) {
    for (int n = 1; n <= count; ++n) {
      char file[32];
      std::snprintf(file, sizeof file, "level_%02d.play", n);
      out.push_back({std::string(flow) + " level " + std::to_string(n), flow, n, plays / folder / file});
    }
  };
  add("bus", "content_bus", 20);
  add("jeep", "content_jeep", 12);
  return out;
}

/// The autopilot: the level's campaign play-test, from its menu to its complete panel.
inline bool autopilotDriver(const LevelRun& level, const std::function<void(Host&)>& attach, std::string& why) {
  TempFolder profile("terminus-views");
  std::ostringstream out;
  playtest::RunnerConfig config{.content = TERMINUS_SOURCE_CONTENT, .profile = profile.path, .out = &out,
                                .registerGame = registerGame, .attach = attach};
  playtest::FileOutcome r = playtest::runPlayFile(level.play, level.play.filename().string(), config);
  if (r.failed == 0) return true;
  why = out.str();
  return false;
}

/// The guide driver: a fresh Host on the shipped content, the level started as its menu
/// would start it and driven from the guidance the screen shows (app/demo_levels.h), until
/// its complete or fail panel shows.
inline bool guideDriver(const LevelRun& level, const std::function<void(Host&)>& attach, std::string& why) {
  Host host(HostOptions{.registerGame = registerGame});
  Engine& engine = host.engine();
  if (auto error = engine.assets().loadContentManifest(TERMINUS_SOURCE_CONTENT)) {
    why = *error;
    return false;
  }
  SceneLoader loader(engine, TERMINUS_SOURCE_CONTENT);
  FlowScenes flows(loader, level.flow);
  engine.setSceneSource(flows.source());
  attach(host);
  app::DemoDriver driver(engine, {.listed = {level.number}}, app::DemoWheel::Guide, level.flow);
  HeadlessGame game(engine, {.beforeFrame = [&] { driver.step(); }});
  game.loop().runUntil([&] { return driver.done(); }, UINT64_MAX);
  engine.shutdown();
  if (driver.played() == 1 && driver.completed() == 1) return true;
  why = driver.played() == 1 ? driver.lastEnding() : "it could not be started";
  return false;
}

/// The real scene renderer on an off-screen window, shared by every level of the process.
class OffscreenView {
 public:
  static constexpr int kWidth = 320, kHeight = 180;

  /// Null, with `error`, when no GL context can be made.
  static OffscreenView* shared(std::string& error) {
    static std::unique_ptr<OffscreenView> view;
    static std::string failed;
    if (!view && failed.empty()) {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      auto v = std::unique_ptr<OffscreenView>(new OffscreenView);
      sdl::GlWindow::Failure why;
      v->window = sdl::GlWindow::open({.width = kWidth, .height = kHeight, .vsync = false}, why, failed);
      if (v->window) {
        v->images = std::make_unique<sdl::TextureCache>(v->window->gl(), v->log, TERMINUS_SOURCE_CONTENT);
        v->renderer = sdl::SceneRenderer::create(*v->window, *v->images, failed);
      }
      if (v->renderer) view = std::move(v);
      else if (failed.empty()) failed = "no renderer";
    }
    error = failed;
    return view.get();
  }

  /// Metres beyond which scenery counts as distant.
  static constexpr float kDistant = 80;
  /// Metres over the ground that a drawn road or track may lie.
  static constexpr float kOnGround = 0.5f;
  /// Pixels between two samples, across and up.
  static constexpr int kStride = 5;

  /// Draws the scene from `camera` and gives the share of the view that is open, sampled
  /// every kStride pixels: a pixel in the sky's colours (the gradient from horizon to
  /// zenith, with or without the sun's glow), or one whose line of sight meets nothing
  /// within kDistant, or meets the ground first deeper in the view than `vehicle` (`sight`,
  /// which knows the hills, colliders and drawn meshes).
  /// With TERMINUS_VIEW_SHOTS naming a folder, each drawn frame is also saved there as
  /// `shot` (for looking at what failed).
  double openShare(const Scene& scene, const Camera& camera, const SightLines& sight, const SceneObject* vehicle,
                   const std::string& shot = {}) {
    int w = 0, h = 0;
    window->drawableSize(w, h);
    renderer->draw(scene, &camera, drawList, w, h);
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
    window->gl().readPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (const char* folder = getenv("TERMINUS_VIEW_SHOTS"); folder && !shot.empty())
      (void)sdl::saveScreenshot(window->gl(), w, h, std::filesystem::path(folder) / shot);
    window->swap();
    const Material* skyMaterial = scene.skyMaterial();
    const Color horizon = skyMaterial ? skyMaterial->horizonColor() : Color{};
    const Color zenith = skyMaterial ? skyMaterial->zenithColor() : Color{};
    const Vec3 hz{horizon.r, horizon.g, horizon.b}, zn{zenith.r, zenith.g, zenith.b}, glow{1.0f, 0.93f, 0.78f};
    auto skyColoured = [&](const unsigned char* px) {
      Vec3 c{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f};
      for (int k = 0; k <= 20; ++k) {
        Vec3 r = c - (hz + (zn - hz) * (k / 20.0f));
        float g = std::max(0.0f, dot(r, glow) / dot(glow, glow));
        if (length(r - glow * g) < 0.06f) return true;
      }
      return false;
    };
    const SceneObject& eye = camera.object();
    const float up = std::tan(camera.fieldOfView / 2 * kDegToRad), across = up * float(w) / float(h);
    // How deep into the view the vehicle's middle stands, m along the camera's forward.
    const float beyond = vehicle ? dot(vehicle->position() - eye.position(), eye.forward()) : 0;
    long open = 0, samples = 0;
    for (int row = kStride / 2; row < h; row += kStride)
      for (int col = kStride / 2; col < w; col += kStride, ++samples) {
        if (skyColoured(&rgba[(size_t(row) * size_t(w) + size_t(col)) * 4])) {
          ++open;
          continue;
        }
        float x = (2 * (col + 0.5f) / float(w) - 1) * across, y = (2 * (row + 0.5f) / float(h) - 1) * up;
        Vec3 dir = normalize(eye.forward() + eye.right() * x + eye.up() * y);
        SightHit hit = sight.cast(eye.position(), eye.position() + dir * kDistant, 0, vehicle);
        if (!hit.hit()) {
          ++open;
          continue;
        }
        // The way ahead: the ground deeper in the view than the vehicle, met before anything
        // else (a road drawn on it lies within kOnGround of it).
        const float met = hit.fraction * kDistant;
        open += dot(dir, eye.forward()) * met > beyond &&
                sight.meetsGround(eye.position(), eye.position() + dir * (met + kOnGround));
      }
    return samples ? double(open) / double(samples) : 0;
  }

  sdl::SceneDrawList drawList;  ///< attached to each level's engine

 private:
  OffscreenView() = default;
  Logger log;
  std::unique_ptr<sdl::GlWindow> window;
  std::unique_ptr<sdl::TextureCache> images;
  std::unique_ptr<sdl::SceneRenderer> renderer;
};

/// The per-frame check, as a kit added after the Host's own (so it sees where the cameras
/// ended up this frame).
class ViewCheck : public Kit {
 public:
  ViewCheck(Host& host, std::string level, OffscreenView* view, int renderEvery)
      : cameras_(*host.kit<CameraKit>()), level_(std::move(level)), view_(view), renderEvery_(renderEvery) {}

  static constexpr double kLeastOpen = 0.1;

  void sceneStarted(Scene&) override { following_ = 0; }

  void frameUpdate(Scene& scene, const GameClock& clock) override {
    Camera* camera = cameras_.activeCamera();
    SceneObject* vehicle = camera ? cameras_.subjectOf(*camera) : nullptr;
    if (!vehicle) return;
    ++checked;
    ++following_;
    const double t = clock.time();
    const Vec3 eye = camera->object().position();
    const SightLines& sight = cameras_.sightLines();
    SightHit hit = sight.cast(eye, vehicle->position(), 0, vehicle);
    if (hit.hit()) fault(t, "the line from the camera to the vehicle meets " + hit.describe());
    if (auto ground = sight.groundUnder(eye, 3, 0); ground && *ground > eye.y)
      fault(t, "the camera is under the ground");
    // The first render once the rig has settled behind the vehicle, then every renderEvery.
    if (view_ && following_ % renderEvery_ == 90 % renderEvery_ && following_ >= 90) {
      ++rendered;
      char shot[96];
      std::snprintf(shot, sizeof shot, "%s-%06.2f.png", level_.c_str(), t);
      double open = view_->openShare(scene, *camera, sight, vehicle, shot);
      leastOpen = std::min(leastOpen, open);
      if (open < kLeastOpen)
        fault(t, "only " + std::to_string(int(open * 100)) + "% of the view is sky, distance or the ground ahead");
    }
  }

  /// One line per run of frames with the same fault: "bus level 3, 12.4 s to 13.0 s: ...".
  std::vector<std::string> report() const {
    std::vector<std::string> out;
    for (const Run& r : runs_) {
      char when[64];
      std::snprintf(when, sizeof when, "%.2f s to %.2f s (%d frames)", r.from, r.to, r.frames);
      out.push_back(level_ + ", " + when + ": " + r.what);
    }
    return out;
  }

  int checked = 0, rendered = 0;
  double leastOpen = 1;

 private:
  struct Run {
    std::string what;
    double from, to;
    int frames;
    int lastFrame;
  };
  void fault(double t, const std::string& what) {
    for (Run& r : runs_)
      if (r.what == what && r.lastFrame == checked - 1) {
        r.to = t, ++r.frames, r.lastFrame = checked;
        return;
      }
    runs_.push_back({what, t, t, 1, checked});
  }

  CameraKit& cameras_;
  std::string level_;
  OffscreenView* view_;
  int renderEvery_;
  int following_ = 0;
  std::vector<Run> runs_;
};

struct ViewOutcome {
  std::vector<std::string> faults;  ///< one line each; empty: all well
  int checked = 0;                  ///< frames that followed a vehicle
  int rendered = 0;                 ///< of them, drawn and measured
  double leastOpen = 1;             ///< the smallest open share of a drawn frame
};

/// Plays `level` with `driver` under the check.
inline ViewOutcome checkViews(const LevelRun& level, const LevelDriver& driver, OffscreenView* view, int renderEvery) {
  std::unique_ptr<ViewCheck> check;
  std::string why;
  bool played = driver(level,
                       [&](Host& host) {
                         check = std::make_unique<ViewCheck>(host, level.name, view, renderEvery);
                         if (view) host.engine().addKit(view->drawList);
                         host.engine().addKit(*check);
                       },
                       why);
  ViewOutcome out;
  if (check) out = {check->report(), check->checked, check->rendered, check->leastOpen};
  if (!played) out.faults.push_back(level.name + ": not played through: " + why);
  if (out.checked == 0) out.faults.push_back(level.name + ": no frame followed a vehicle");
  return out;
}

}  // namespace terminus::test
