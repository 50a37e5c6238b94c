// terminus (no command): the game. Windowed it opens on the title screen (content/builds/
// title.json), where the player picks the bus or the jeep game; --build bus|jeep starts
// that flow's first scene instead, and --scene FILE plays one scene file. Headless
// (--headless) it plays the chosen flow. Windowed, no display or no usable OpenGL is exit
// code 4, said once on stderr.
#include <cstdio>
#include <memory>

#include "app/commands.h"
#include "app/recording.h"
#include "app/session.h"
#include "backends/headless/headless_game.h"
#include "backends/sdl/windowed_game.h"
#include "engine/flow_scenes.h"
#include "engine/scene_loader.h"

namespace terminus::app {

namespace {

constexpr int kDefaultHeadlessFrames = 600;
constexpr int kDefaultScreenshotFrames = 60;  // one second of game time at the fixed clock
constexpr const char* kTitleFlow = "title";

/// The first scene: the --scene file, else the title screen (windowed, without --build,
/// where the content has one), else the first scene of the chosen flow. False when it does
/// not load; the error is logged.
bool startFirstScene(const Options& o, Engine& engine, Logger& log, const SceneLoader& loader, FlowScenes& flows,
                     bool title) {
  // Loads by index or name from here on resolve in the running flow's build, --scene or not.
  engine.setSceneSource(flows.source());
  if (o.scene.empty()) {
    const std::string flow = title && !o.buildChosen && flows.hasFlow(kTitleFlow) ? kTitleFlow : o.build;
    return !engine.loadNow(LoadRequest{.kind = LoadRequest::Kind::Flow, .index = 0, .name = flow});
  }
  // A --scene of a content folder without builds (a fixture) plays on its own: its loads
  // by index or name then fail and are logged; a reload still works.
  if (!flows.hasFlow(o.build))
    log.info("CONTENT", "no build in " + o.content.string() + ": playing " + o.scene.string() + " on its own");
  std::string error;
  auto scene = loader.load(o.scene, -1, error);
  if (!scene) {
    log.error("CONTENT", error);
    return false;
  }
  engine.startScene(std::move(scene));
  return true;
}

}  // namespace

void usePlayerSettings(const Options& o, Session& session) {
  Engine& engine = session.host->engine();
  Logger& log = session.host->log();
  PlayerSettings chosen;
  // A screenshot is the same picture everywhere: the player's own window and keys stay out.
  if (o.screenshot.empty()) {
    const std::filesystem::path file = settingsFile();
    SettingsLoad loaded = loadSettings(file);
    if (loaded.problem) log.warning("SETTINGS", *loaded.problem);
    chosen = loaded.settings;
    engine.settings().attachFile(file, session.dataFolder, &log);
    log.info("SETTINGS", "settings file " + file.string() + "; saved progress in " + session.dataFolder.string());
  }
  // The command line wins for this run, and is not saved.
  if (o.size) chosen.width = o.size->first, chosen.height = o.size->second;
  if (o.fullscreen) chosen.fullscreen = true;
  engine.settings().reset(chosen);
}

std::unique_ptr<sdl::WindowedGame> openWindow(const Options& o, Session& session, FlowScenes* flows, bool* noDisplay) {
  Host& host = *session.host;
  const PlayerSettings& s = host.engine().settings().current();
  sdl::GameWindowOptions window;
  window.content = o.content;
  window.screenshot = o.screenshot;
  window.dataFolder = session.dataFolder;
  window.frames = o.frames > 0 ? o.frames : o.screenshot.empty() ? 0 : kDefaultScreenshotFrames;
  window.width = s.width;
  window.height = s.height;
  window.fullscreen = s.fullscreen;
  window.touch = o.touch;
  window.flows = flows;
  std::string error;
  bool displayless = false;
  auto game = sdl::WindowedGame::open(host, window, error, &displayless);
  if (noDisplay) *noDisplay = !game && displayless;
  if (!game && !(noDisplay && displayless))
    host.log().error("WINDOW", error + "; run with --headless to play without a window");
  return game;
}

namespace {

int runHeadless(const Options& o) {
  Session session;
  if (openSession(o, session, true)) return kBadContent;
  Engine& engine = session.host->engine();
  SceneLoader loader(engine, o.content);
  FlowScenes flows(loader, o.build);
  auto recorder = o.record.empty() ? nullptr : startRecording(o, session);
  if (recorder) keepFaultReplay(*recorder, session);
  if (!startFirstScene(o, engine, session.host->log(), loader, flows, false)) return kBadContent;
  HeadlessGame game(engine);
  game.play(uint64_t(o.frames > 0 ? o.frames : kDefaultHeadlessFrames));
  const bool saved = !recorder || saveRecording(*recorder, session, o.record);
  recorder.reset();
  engine.shutdown();
  return saved ? kOk : kCheckFailed;
}

int runWindowed(const Options& o) {
  Session session;
  if (openSession(o, session, true)) return kBadContent;
  usePlayerSettings(o, session);
  Host& host = *session.host;
  Engine& engine = host.engine();
  SceneLoader loader(engine, o.content);
  FlowScenes flows(loader, o.build);
  // The window comes first: without one, no scene is started (its scripts would write
  // first-run progress for a game that never shows).
  auto game = openWindow(o, session, &flows);
  if (!game) return kNoPlatform;
  // Every windowed run is recorded: a fault keeps the run so far beside the log.
  auto recorder = startRecording(o, session);
  keepFaultReplay(*recorder, session);
  if (!startFirstScene(o, engine, host.log(), loader, flows, true)) return kBadContent;
  recorder->start().flow = flows.flow();
  auto failed = game->run();
  keepWindowRun(*recorder, session, o);
  recorder.reset();
  engine.shutdown();
  game.reset();
  if (failed) {
    host.log().error("WINDOW", *failed);
    return kCheckFailed;
  }
  return kOk;
}

}  // namespace

int runGame(const Options& o) {
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr, "terminus: --screenshot needs the window; leave out --headless\n");
    return kUsage;
  }
  return o.headless ? runHeadless(o) : runWindowed(o);
}

}  // namespace terminus::app
