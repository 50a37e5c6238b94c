#include "backends/sdl/windowed_game.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <utility>

#include "backends/sdl/focus_marks.h"
#include "backends/sdl/gl_window.h"
#include "backends/sdl/hud.h"
#include "backends/sdl/input_bridge.h"
#include "backends/sdl/replay_loop.h"
#include "backends/sdl/scene_renderer.h"
#include "backends/sdl/screenshot.h"
#include "backends/sdl/sdl_sound_output.h"
#include "backends/sdl/texture_cache.h"
#include "backends/sdl/ui_overlay.h"
#include "backends/sdl/window_loop.h"
#include "engine/content_dir.h"
#include "engine/desktop_opener.h"
#include "engine/flow_scenes.h"
#include "engine/host.h"
#include "engine/kits/camera_kit.h"
#include "engine/kits/guidance_kit.h"
#include "engine/kits/particle_kit.h"
#include "engine/replay/ghost_kit.h"
#include "engine/scene_paths.h"
#include "engine/sound_kit.h"
#include "platform/camera.h"
#include "platform/ui_text.h"

namespace terminus::sdl {

namespace {

// Frames are held at least this long: without vsync, and with a vsync that does not wait
// (off-screen surfaces, some compositors), so the game never spins a core for nothing.
constexpr double kShortestFrame = 1.0 / 120;
constexpr double kShortestVsyncFrame = 1.0 / 250;
constexpr const char* kLinksFile = "config/links.json";
constexpr const char* kTitleFlow = "title";
constexpr double kHintSeconds = 6;            // how long the way back to the title is shown
constexpr double kNoticeSeconds = 2;          // how long a notice stays up
constexpr double kLoadingRedraw = 1.0 / 30;   // the loading screen is drawn at most this often

double secondsNow() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

}  // namespace

WindowedGame::WindowedGame(Host& host, GameWindowOptions options)
    : host_(host), engine_(host.engine()), options_(std::move(options)) {}

std::unique_ptr<WindowedGame> WindowedGame::open(Host& host, const GameWindowOptions& options, std::string& error,
                                                 bool* noDisplay) {
  std::unique_ptr<WindowedGame> g(new WindowedGame(host, options));
  Logger& log = host.log();
  GlWindow::Failure failure;
  g->window_ = GlWindow::open({.width = options.width,
                               .height = options.height,
                               .fullscreen = options.fullscreen,
                               .vsync = options.screenshot.empty()},
                              failure, error);
  if (noDisplay) *noDisplay = failure == GlWindow::Failure::NoDisplay;
  if (!g->window_) return nullptr;
  g->images_ = std::make_unique<TextureCache>(g->window_->gl(), log, options.content);
  g->renderer_ = SceneRenderer::create(*g->window_, *g->images_, error);
  if (!g->renderer_) return nullptr;
  g->overlay_ = UiOverlay::create(*g->window_, log, *g->images_, options.content, error);
  if (!g->overlay_) return nullptr;
  g->hud_ = std::make_unique<Hud>(*g->overlay_);
  // Settings offer only window sizes the desktop has room for, and a size kept from a larger
  // screen is brought down to one that fits (for this run; the file keeps its own until the
  // player changes a setting). A screenshot's window stays as asked: its picture is fixed.
  if (int aw = 0, ah = 0; options.screenshot.empty() && g->window_->usableArea(aw, ah)) {
    Settings& settings = host.engine().settings();
    settings.setDesktopArea({aw, ah});
    PlayerSettings s = settings.current();
    const auto fitted = fitWindowSize({s.width, s.height}, {aw, ah});
    if (fitted != std::pair{s.width, s.height}) {
      log.info("WINDOW", "a window of " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                             " does not fit the desktop's " + std::to_string(aw) + "x" + std::to_string(ah) + "; using " +
                             std::to_string(fitted.first) + "x" + std::to_string(fitted.second));
      s.width = fitted.first;
      s.height = fitted.second;
      settings.reset(s);
      if (!s.fullscreen) g->window_->show({false, s.width, s.height});
    }
  }
  int w = 0, h = 0;
  g->window_->drawableSize(w, h);
  log.info("WINDOW", g->window_->description() + ", " + std::to_string(w) + "x" + std::to_string(h) + " pixels");

  // Game controllers are a nicety: without the subsystem the keyboard still drives.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log.warning("INPUT", std::string("no game controller support (") + SDL_GetError() + ")");
  g->input_ = std::make_unique<InputBridge>(g->engine_);
  g->input_->setFocusListener(options.focusChanged);

  g->sound_ = SdlSoundOutput::open(log, options.content);

  DesktopOpener::Options links;
  std::error_code ec;
  // A links file that leaves the content folder was refused (and said) at start.
  if (std::string escape; fixedContentFile(options.content, kLinksFile, escape) &&
                          std::filesystem::exists(options.content / kLinksFile, ec)) {
    std::string why;
    if (auto pages = DesktopOpener::loadMarketPages(options.content / kLinksFile, why)) links.marketPages = std::move(*pages);
    else log.error("LINKS", why + "; market links are refused this run");
  }
  WindowedGame* self = g.get();
  links.failed = [self](const std::string&) { self->showNotice(N_("Could not open the link")); };
  g->opener_ = std::make_unique<DesktopOpener>(log, std::move(links));

  // Attach last: from here on the destructor must detach.
  Engine& engine = g->engine_;
  g->soundKit_ = host.kit<SoundKit>();
  g->cameraKit_ = host.kit<CameraKit>();
  g->guidance_ = host.kit<GuidanceKit>();
  g->particles_ = host.kit<ParticleKit>();
  if (g->renderer_) g->renderer_->setParticles(g->particles_);
  if (g->soundKit_ && g->sound_) g->soundKit_->setOutput(g->sound_.get());
  InputBridge* input = g->input_.get();
  input->setSettings(&engine.settings());
  engine.setInputPoll([input](Engine&) { input->poll(); });
  WindowedGame* game = g.get();
  engine.setLoadProgress([game](std::string_view stage, double done) { game->drawLoading(stage, done); });
  g->opener_->attach(engine.links());
  engine.addKit(g->drawList_);
  if (engine.scene()) g->drawList_.sceneStarted(*engine.scene());
  g->attached_ = true;
  return g;
}

// Detaching comes first, while the objects the engine points at still exist.
WindowedGame::~WindowedGame() {
  if (attached_) {
    engine_.removeKit(drawList_);
    engine_.setInputPoll({});
    engine_.setLoadProgress({});
    // The kit belongs to the host and lives on, so a hold put on it by the loop must not stay
    // behind.
    if (soundKit_) soundKit_->setHeld(false);
    engine_.links().setOpener({});
    // The kit has to let go of the output before sound_ is destroyed below.
    if (soundKit_ && sound_) soundKit_->setOutput(nullptr);
  }
  // GL objects go while their context is current; the window (and context) last.
  hud_.reset();
  // The HUD draws through the overlay and so went before it; the overlay in turn holds a reference
  // to the texture cache, which goes after it.
  overlay_.reset();
  renderer_.reset();
  images_.reset();
  input_.reset();
  sound_.reset();
  opener_.reset();
  window_.reset();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool WindowedGame::displayLost() { return GlWindow::displayLost(); }

void WindowedGame::render(bool focusPaused) {
  int w = 0, h = 0;
  window_->drawableSize(w, h);
  if (Scene* scene = engine_.scene()) {
    const Camera* camera = cameraKit_ ? cameraKit_->activeCamera() : CameraKit::activeCameraIn(*scene);
    const replay::GhostKit* ghosts = options_.ghosts;
    std::optional<GhostDraw> ghost;
    if (auto at = ghosts ? ghosts->ghostPose() : std::nullopt)
      ghost = GhostDraw{.of = ghosts->player(), .pose = {at->position, at->rotation}};
    drawList_.setGhost(ghost);
    renderer_->draw(*scene, camera, drawList_, w, h);
    const bool driving = guidance_ && guidance_->player();
    input_->setTouch(options_.touch, driving, w, h);
    const PlayerSettings& chosen = engine_.settings().current();
    overlay_->layout(drawList_, w, h, chosen.uiScale, driving && guidance_->target(), input_->touchShown());
    input_->setTouchPlaces(overlay_->places().touch);
    HudFrame hud{.guidance = guidance_,
                 .camera = camera,
                 .touch = input_.get(),
                 .ui = &overlay_->items(),
                 .hovered = input_->hoveredButton(),
                 .held = input_->heldButton(),
                 .places = &overlay_->places(),
                 .keepClear = keepClearOf(drawList_.uiParts(), overlay_->items(), UiCanvas::fit(w, h)),
                 .ghostLine = ghosts ? ghosts->hudLine().value_or("") : std::string(),
                 .notice = noticeLeft_ > 0 ? notice_ : std::string(),
                 .replay = replayLine_,
                 .caption = soundKit_ && captionsShown(engine_.settings().current()) ? soundKit_->caption() : std::string(),
                 .demo = bool(attractStep_),
                 .focusPaused = focusPaused,
                 .highContrast = chosen.highContrast};
    if (secondsNow() < hintUntil_) hud.hint = N_("Esc: back, or pause");
    hud_->draw(hud, w, h);
    // The keyboard's and the pad's place in the menus, over the panel it is in.
    if (!focusPaused) drawFocusRing(*overlay_, overlay_->items(), engine_.uiFocus().focused(), w, h);
  } else if (focusPaused) {
    HudFrame hud{.focusPaused = true};
    hud_->draw(hud, w, h);
  }
  if (asking_) drawQuestion(*overlay_, N_("Back to the title?"), N_("Return: yes      Esc: no"), w, h);
  int ww = 0, wh = 0;
  window_->windowSize(ww, wh);
  input_->setUi(&overlay_->items(), ww > 0 ? float(w) / float(ww) : 1.0f, wh > 0 ? float(h) / float(wh) : 1.0f,
                drawList_.sceneSerial());
}

void WindowedGame::showNotice(std::string text) {
  notice_ = std::move(text);
  noticeLeft_ = kNoticeSeconds;
}

// Must run after render() and before the swap, while the back buffer still holds the frame.
void WindowedGame::saveRequestedScreenshot() {
  // The request is taken before the folder is tested, so it is consumed even when there is nowhere
  // to save.
  if (!input_->takeScreenshotRequest() || options_.dataFolder.empty()) return;
  std::filesystem::path folder = options_.dataFolder / "screenshots";
  std::error_code ec;
  // A failure here is not reported by itself; the save that follows logs its own.
  std::filesystem::create_directories(folder, ec);
  std::filesystem::path file = newScreenshotPath(folder, std::time(nullptr));
  int w = 0, h = 0;
  window_->drawableSize(w, h);
  if (auto failed = saveScreenshot(window_->gl(), w, h, file)) host_.log().warning("WINDOW", *failed);
  else host_.log().info("WINDOW", "screenshot saved to " + file.string());
}

void WindowedGame::setAttract(std::function<bool()> step, std::function<void()> ended) {
  attractStep_ = std::move(step);
  attractEnded_ = std::move(ended);
}

// Asks the engine to load the title flow and returns true; the load itself does not happen here.
// False means there are no flows, the title is already showing, or no title flow exists.
bool WindowedGame::toTitle() {
  FlowScenes* flows = options_.flows;
  if (!flows || flows->flow() == kTitleFlow || !flows->hasFlow(kTitleFlow)) return false;
  engine_.requestLoad(LoadRequest{.kind = LoadRequest::Kind::Flow, .index = 0, .name = kTitleFlow});
  return true;
}

// The step is cleared first, so from here on the demo counts as over. Exchanging attractEnded_ for
// null before the call makes it run once at most.
void WindowedGame::endAttract() {
  attractStep_ = nullptr;
  if (auto ended = std::exchange(attractEnded_, nullptr)) ended();
  toTitle();
}

bool WindowedGame::escape() {
  if (attractStep_) {
    endAttract();
    return false;
  }
  // On the title (or without one) Escape quits; in a game it asks before leaving for the title.
  FlowScenes* flows = options_.flows;
  if (!flows || flows->flow() == kTitleFlow || !flows->hasFlow(kTitleFlow)) return true;
  asking_ = true;
  input_->setAsking(true);
  return false;
}

void WindowedGame::answerQuestion() {
  if (!asking_) return;
  auto answer = input_->takeAnswer();
  if (!answer) return;
  asking_ = false;
  input_->setAsking(false);
  if (*answer) toTitle();
}

void WindowedGame::applySettings() {
  const Settings& settings = engine_.settings();
  if (settings.serial() == appliedSettings_) return;
  appliedSettings_ = settings.serial();
  const PlayerSettings& s = settings.current();
  // A screenshot's window stays as it opened; otherwise the window follows a changed choice
  // (and only then, so a window the player resized by hand keeps its size).
  const bool moved = !placed_ || s.fullscreen != placedFullscreen_ || s.width != placedWidth_ || s.height != placedHeight_;
  if (moved && placed_ && options_.screenshot.empty()) window_->show({s.fullscreen, s.width, s.height});
  placed_ = true;
  placedFullscreen_ = s.fullscreen, placedWidth_ = s.width, placedHeight_ = s.height;
  if (soundKit_) soundKit_->setPlayerVolumes({s.masterVolume, s.musicVolume, s.effectsVolume});
  input_->setKeyMap(s.keys);
  if (particles_) particles_->setDensity(particleDensity(s.particles));
  // The guidance's paint in the world (a bay's lines, a gate's bands): a material with a
  // high-contrast colour wears it while the player has high contrast on, its own otherwise.
  for (const auto& [name, material] : engine_.assets().materials()) {
    if (!material->highContrast) continue;
    const Color own = ownPaint_.try_emplace(name, material->color).first->second;
    material->color = s.highContrast ? *material->highContrast : own;
  }
  if (!languageLoaded_ || s.language != messagesFor_) useLanguage(s.language);
}

void WindowedGame::useLanguage(const std::string& setting) {
  languageLoaded_ = true;
  messagesFor_ = setting;
  const std::string code = setting.empty() ? languageFromEnvironment([](const char* n) { return std::getenv(n); }) : setting;
  std::string why;
  if (!messages_.use(localeFolder(options_.content, runningExecutable()), code, why))
    host_.log().warning("WINDOW", why + "; the texts stay in English");
  overlay_->setCatalogue(messages_.catalogue());
}

// Called by the engine at the stages of a load, outside the normal present path, so it has to swap
// by itself.
void WindowedGame::drawLoading(std::string_view stage, double done) {
  if (done >= 1) {
    // The flag is picked up by the next present or beforeFrame, whichever comes first, and
    // restarts the frame clock there. Resetting lastLoadingDraw_ lets the next load draw its first
    // stage at once.
    loaded_ = true;
    lastLoadingDraw_ = -1;
    return;  // the next frame shows the scene
  }
  const double now = secondsNow();
  // A stage reported 10 ms after the last drawn one is skipped; one that comes 40 ms after it is
  // drawn.
  if (lastLoadingDraw_ >= 0 && now - lastLoadingDraw_ < kLoadingRedraw) return;
  lastLoadingDraw_ = now;
  int w = 0, h = 0;
  window_->drawableSize(w, h);
  hud_->drawLoading(stage, done, w, h);
  window_->swap();
}

void WindowedGame::drawPaused() {
  render(true);
  window_->swap();
}

std::optional<std::string> WindowedGame::run() {
  const bool fixedClock = !options_.screenshot.empty();
  const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
  double working = 0;  // seconds spent in frames and drawing, without waits for the display
  double walking = 0, submitting = 0;  // of which the scene renderer's walk and GL submission
  uint64_t drawCalls = 0, things = 0, seen = 0;
  uint64_t began = SDL_GetPerformanceCounter();
  int frame = 0;
  bool last = false;
  std::optional<std::string> failed;
  WindowLoop* loopSeen = nullptr;

  // Step 10 of every frame.
  auto present = [&] {
    ++frame;
    applySettings();
    // A scene loaded at step 9 is heard at once.
    if (soundKit_ && engine_.scene()) soundKit_->sync(*engine_.scene());
    noticeLeft_ = std::max(0.0, noticeLeft_ - engine_.clock().unscaledDeltaTime());
    opener_->reap();
    if (drawList_.sceneSerial() != hintScene_) {
      hintScene_ = drawList_.sceneSerial();
      FlowScenes* flows = options_.flows;
      const bool inFlow = flows && flows->flow() != kTitleFlow && flows->hasFlow(kTitleFlow);
      hintUntil_ = inFlow && !fixedClock ? secondsNow() + kHintSeconds : 0;
    }
    render();
    working += double(SDL_GetPerformanceCounter() - began) / ticksPerSecond;
    walking += renderer_->stats().walkSeconds;
    submitting += renderer_->stats().submitSeconds;
    drawCalls += renderer_->stats().drawCalls;
    things += renderer_->stats().things;
    seen += renderer_->stats().seen;
    saveRequestedScreenshot();
    // Escape that no back or pause button answered (engine/ui_focus.h) is the window's.
    input_->takeEscape();
    answerQuestion();
    if (engine_.uiFocus().escapeUnanswered() && escape()) last = true;
    last = last || input_->quitRequested() || engine_.quitRequested() || (options_.frames > 0 && frame >= options_.frames);
    if (last && !options_.screenshot.empty() && !failed) {
      int w = 0, h = 0;
      window_->drawableSize(w, h);
      // Read before the swap: afterwards the back buffer's contents are undefined.
      failed = saveScreenshot(window_->gl(), w, h, options_.screenshot);
      if (!failed)
        host_.log().info("WINDOW", "screenshot of frame " + std::to_string(frame) + " written to " +
                                       options_.screenshot.string());
    }
    window_->swap();
    if (loaded_ && loopSeen) loopSeen->restartClock();  // the load's own time is not the game's
    loaded_ = false;
  };

  WindowLoop loop(engine_, *input_, soundKit_,
                  WindowLoopHooks{
                      .now = secondsNow,
                      .sleep = [](double s) { SDL_Delay(Uint32(s * 1000)); },
                      .beforeFrame = [&] {
                        began = SDL_GetPerformanceCounter();
                        const bool pressed = input_->takeAnyPress();
                        if (attractStep_ && (pressed || !attractStep_())) endAttract();
                        // A level the demo loaded just now: its time is not the game's.
                        if (std::exchange(loaded_, false) && loopSeen) loopSeen->restartClock();
                      },
                      .present = present,
                      .paused = [this] { drawPaused(); },
                  },
                  WindowLoopOptions{
                      .fixedClock = fixedClock,
                      .shortestFrame = window_->swapInterval() == 0 ? kShortestFrame : kShortestVsyncFrame,
                      .holdWhileAway = options_.frames <= 0,
                  });
  loopSeen = &loop;
  // A quit asked for while the window is away ends the loop between waits; one asked for
  // in a frame has been seen by that frame's step 10 (and its screenshot taken).
  while (!last && !GlWindow::displayLost() && loop.pass()) {
  }
  if (GlWindow::displayLost()) return std::nullopt;  // the caller ends the game without the display
  if (failed) return failed;
  char summary[256];
  std::snprintf(summary, sizeof summary,
                "%d frames, %.2f ms of work per frame (scene walk %.2f ms, draw submission %.2f ms; %.0f draw "
                "calls for %.0f of %.0f things in view)",
                frame, 1000 * working / std::max(frame, 1), 1000 * walking / std::max(frame, 1),
                1000 * submitting / std::max(frame, 1), double(drawCalls) / std::max(frame, 1),
                double(seen) / std::max(frame, 1), double(things) / std::max(frame, 1));
  host_.log().info("WINDOW", summary);
  return std::nullopt;
}

std::optional<std::string> WindowedGame::runReplay(replay::Player& player, uint64_t total, std::function<void()> ended) {
  const bool fixedClock = !options_.screenshot.empty();
  std::optional<std::string> failed;
  bool done = false;
  ReplayControls controls;
  ReplayLoop loop(engine_, player, total, controls, soundKit_,
                  ReplayLoopHooks{
                      .now = secondsNow,
                      .sleep = [](double s) { SDL_Delay(Uint32(s * 1000)); },
                      .present =
                          [&](const std::string& line) {
                            applySettings();
                            if (soundKit_ && engine_.scene()) soundKit_->sync(*engine_.scene());
                            replayLine_ = line;
                            render();
                            saveRequestedScreenshot();
                            if (done && fixedClock && !failed) {
                              int w = 0, h = 0;
                              window_->drawableSize(w, h);
                              failed = saveScreenshot(window_->gl(), w, h, options_.screenshot);
                              if (!failed)
                                host_.log().info("WINDOW", "screenshot of the replay's end written to " +
                                                               options_.screenshot.string());
                            }
                            window_->swap();
                          },
                      .paused = [this] { drawPaused(); },
                      .ended =
                          [&] {
                            done = true;
                            if (ended) ended();
                          },
                  },
                  ReplayLoopOptions{.fixedClock = fixedClock});
  // The last frame is shown (and, for a screenshot, saved) by the pass after the one it played in.
  bool saved = false;
  while (!GlWindow::displayLost() && loop.pass()) {
    if (fixedClock && saved) break;
    saved = done;
  }
  replayLine_.clear();
  return failed;
}

}  // namespace terminus::sdl
