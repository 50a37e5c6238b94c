#include "backends/sdl/windowed_game.h"

#include <SDL.h>

#include <cstdio>
#include <ctime>

#include "backends/sdl/gl_window.h"
#include "backends/sdl/input_bridge.h"
#include "backends/sdl/scene_renderer.h"
#include "backends/sdl/screenshot.h"
#include "backends/sdl/sdl_sound_output.h"
#include "backends/sdl/texture_cache.h"
#include "backends/sdl/ui_overlay.h"
#include "engine/desktop_opener.h"
#include "engine/host.h"
#include "engine/kits/camera_kit.h"
#include "engine/sound_kit.h"
#include "platform/camera.h"

namespace terminus::sdl {

namespace {

constexpr double kFixedFrame = 1.0 / 60;      // screenshots, and the first frame's guess
// Frames are held at least this long: without vsync, and with a vsync that does not wait
// (off-screen surfaces, some compositors), so the game never spins a core for nothing.
constexpr double kShortestFrame = 1.0 / 120;
constexpr double kShortestVsyncFrame = 1.0 / 250;
constexpr const char* kLinksFile = "config/links.json";

}  // namespace

WindowedGame::WindowedGame(Host& host, GameWindowOptions options)
    : host_(host), engine_(host.engine()), options_(std::move(options)) {}

std::unique_ptr<WindowedGame> WindowedGame::open(Host& host, const GameWindowOptions& options, std::string& error) {
  std::unique_ptr<WindowedGame> g(new WindowedGame(host, options));
  Logger& log = host.log();
  GlWindow::Failure failure;
  g->window_ = GlWindow::open({options.width, options.height, options.screenshot.empty()}, failure, error);
  if (!g->window_) return nullptr;
  g->images_ = std::make_unique<TextureCache>(g->window_->gl(), log, options.content);
  g->renderer_ = SceneRenderer::create(*g->window_, *g->images_, error);
  if (!g->renderer_) return nullptr;
  g->overlay_ = UiOverlay::create(*g->window_, log, *g->images_, options.content, error);
  if (!g->overlay_) return nullptr;
  int w = 0, h = 0;
  g->window_->drawableSize(w, h);
  log.info("WINDOW", g->window_->description() + ", " + std::to_string(w) + "x" + std::to_string(h) + " pixels");

  // Game controllers are a nicety: without the subsystem the keyboard still drives.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log.warning("INPUT", std::string("no game controller support (") + SDL_GetError() + ")");
  g->input_ = std::make_unique<InputBridge>(g->engine_);

  g->sound_ = SdlSoundOutput::open(log, options.content);

  DesktopOpener::Options links;
  std::error_code ec;
  if (std::filesystem::exists(options.content / kLinksFile, ec)) {
    std::string why;
    if (auto pages = DesktopOpener::loadMarketPages(options.content / kLinksFile, why)) links.marketPages = std::move(*pages);
    else log.error("LINKS", why + "; market links are refused this run");
  }
  g->opener_ = std::make_unique<DesktopOpener>(log, std::move(links));

  // Attach last: from here on the destructor must detach.
  Engine& engine = g->engine_;
  g->soundKit_ = host.kit<SoundKit>();
  g->cameraKit_ = host.kit<CameraKit>();
  if (g->soundKit_ && g->sound_) g->soundKit_->setOutput(g->sound_.get());
  InputBridge* input = g->input_.get();
  engine.setInputPoll([input](Engine&) { input->poll(); });
  g->opener_->attach(engine.links());
  engine.addKit(g->drawList_);
  if (engine.scene()) g->drawList_.sceneStarted(*engine.scene());
  g->attached_ = true;
  return g;
}

WindowedGame::~WindowedGame() {
  if (attached_) {
    engine_.removeKit(drawList_);
    engine_.setInputPoll({});
    engine_.links().setOpener({});
    if (soundKit_ && sound_) soundKit_->setOutput(nullptr);
  }
  // GL objects go while their context is current; the window (and context) last.
  overlay_.reset();
  renderer_.reset();
  images_.reset();
  input_.reset();
  sound_.reset();
  opener_.reset();
  window_.reset();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void WindowedGame::render() {
  int w = 0, h = 0;
  window_->drawableSize(w, h);
  if (Scene* scene = engine_.scene()) {
    const Camera* camera = cameraKit_ ? cameraKit_->activeCamera() : CameraKit::activeCameraIn(*scene);
    renderer_->draw(*scene, camera, drawList_, w, h);
    overlay_->draw(drawList_, w, h, input_->hoveredButton(), input_->heldButton());
  }
  int ww = 0, wh = 0;
  window_->windowSize(ww, wh);
  input_->setUi(&overlay_->items(), ww > 0 ? float(w) / float(ww) : 1.0f, wh > 0 ? float(h) / float(wh) : 1.0f,
                drawList_.sceneSerial());
}

void WindowedGame::saveRequestedScreenshot() {
  if (!input_->takeScreenshotRequest() || options_.dataFolder.empty()) return;
  std::filesystem::path folder = options_.dataFolder / "screenshots";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::path file = newScreenshotPath(folder, std::time(nullptr));
  int w = 0, h = 0;
  window_->drawableSize(w, h);
  if (auto failed = saveScreenshot(window_->gl(), w, h, file)) host_.log().warning("WINDOW", *failed);
  else host_.log().info("WINDOW", "screenshot saved to " + file.string());
}

std::optional<std::string> WindowedGame::run() {
  const bool fixedClock = !options_.screenshot.empty();
  const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
  uint64_t previous = SDL_GetPerformanceCounter();
  double dt = kFixedFrame;
  double working = 0;  // seconds spent in frames and drawing, without waits for the display
  double walking = 0, submitting = 0;  // of which the scene renderer's walk and GL submission
  uint64_t drawCalls = 0, things = 0, seen = 0;
  for (int frame = 1;; ++frame) {
    const uint64_t began = SDL_GetPerformanceCounter();
    // Steps 1 to 9; SDL's events are read in step 2 through the input poll.
    if (engine_.scene()) engine_.frame(dt);
    else input_->poll();
    // Step 10. A scene loaded at step 9 is heard at once.
    if (soundKit_ && engine_.scene()) soundKit_->sync(*engine_.scene());
    opener_->reap();
    render();
    working += double(SDL_GetPerformanceCounter() - began) / ticksPerSecond;
    walking += renderer_->stats().walkSeconds;
    submitting += renderer_->stats().submitSeconds;
    drawCalls += renderer_->stats().drawCalls;
    things += renderer_->stats().things;
    seen += renderer_->stats().seen;
    saveRequestedScreenshot();
    const bool last = input_->quitRequested() || (options_.frames > 0 && frame >= options_.frames);
    if (last && !options_.screenshot.empty()) {
      int w = 0, h = 0;
      window_->drawableSize(w, h);
      // Read before the swap: afterwards the back buffer's contents are undefined.
      if (auto failed = saveScreenshot(window_->gl(), w, h, options_.screenshot)) return failed;
      host_.log().info("WINDOW", "screenshot of frame " + std::to_string(frame) + " written to " + options_.screenshot.string());
    }
    window_->swap();
    if (last) {
      char summary[256];
      std::snprintf(summary, sizeof summary,
                    "%d frames, %.2f ms of work per frame (scene walk %.2f ms, draw submission %.2f ms; %.0f draw "
                    "calls for %.0f of %.0f things in view)",
                    frame, 1000 * working / frame, 1000 * walking / frame, 1000 * submitting / frame,
                    double(drawCalls) / frame, double(seen) / frame, double(things) / frame);
      host_.log().info("WINDOW", summary);
      return std::nullopt;
    }

    uint64_t now = SDL_GetPerformanceCounter();
    double spent = double(now - previous) / ticksPerSecond;
    const double shortest = window_->swapInterval() == 0 ? kShortestFrame : kShortestVsyncFrame;
    if (!fixedClock && spent < shortest) {
      SDL_Delay(Uint32((shortest - spent) * 1000));
      now = SDL_GetPerformanceCounter();
      spent = double(now - previous) / ticksPerSecond;
    }
    previous = now;
    dt = fixedClock ? kFixedFrame : spent;
  }
}

}  // namespace terminus::sdl
