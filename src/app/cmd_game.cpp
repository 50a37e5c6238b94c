// terminus (no command): the game. Windowed it opens on the title screen (content/builds/
// title.json), where the player picks the bus or the jeep game; --build bus|jeep starts
// that flow's first scene instead, --level N that flow's level N (as its menu button would
// open it), and --scene FILE plays one scene file. Headless
// (--headless) it plays the chosen flow. Windowed, no display or no usable OpenGL is exit
// code 4, said once on stderr.
#include <cstdio>
#include <memory>

#include "app/commands.h"
#include "app/level_panels.h"
#include "app/recording.h"
#include "app/session.h"
#include "backends/headless/headless_game.h"
#include "backends/sdl/windowed_game.h"
#include "engine/flow_scenes.h"
#include "engine/kits/guidance_kit.h"
#include "engine/replay/ghost_kit.h"
#include "engine/scene_loader.h"
#include "game/level_entry.h"

namespace terminus::app {

namespace {

constexpr int kDefaultHeadlessFrames = 600;
constexpr int kDefaultScreenshotFrames = 60;  // one second of game time at the fixed clock
constexpr const char* kTitleFlow = "title";

/// Level `number` of `entry`'s flow, loaded as the flow's menu button loads it: the level
/// number in the shared value the level scene reads, then the flow's level scene.
bool startLevel(Engine& engine, const LevelEntry& entry, int number) {
  const auto* value = engine.registry().sharedValue(entry.levelValue);
  if (value) value->set(int32_t(number));
  engine.log().info("GAME", std::string(entry.flow) + " level " + std::to_string(number) + (value ? "" : " (its level number cannot be set)"));
  return !engine.loadNow(LoadRequest{.kind = LoadRequest::Kind::Flow, .index = entry.levelScene, .name = std::string(entry.flow)});
}

/// The flow whose level scene `scene` (a --scene file) is, or null.
const LevelEntry* levelSceneOf(const std::filesystem::path& scene, const std::filesystem::path& content,
                               FlowScenes& flows) {
  const std::filesystem::path file =
      (scene.is_absolute() ? scene.lexically_relative(content) : scene).lexically_normal();
  for (const LevelEntry& entry : levelEntries()) {
    std::string error;
    const BuildTable* build = flows.hasFlow(std::string(entry.flow)) ? flows.build(std::string(entry.flow), error) : nullptr;
    const BuildTable::Entry* level = build ? build->at(entry.levelScene) : nullptr;
    if (level && level->file.lexically_normal() == file) return &entry;
  }
  return nullptr;
}

/// The first scene: the --scene file, else the title screen (windowed, without --build,
/// where the content has one), else the first scene of the chosen flow, or its --level.
/// False when it does not load; the error is logged.
bool startFirstScene(const Options& o, Engine& engine, Logger& log, const SceneLoader& loader, FlowScenes& flows,
                     bool title) {
  // Loads by index or name from here on resolve in the running flow's build, --scene or not.
  engine.setSceneSource(flows.source());
  if (o.level > 0) {
    const LevelEntry* entry = levelEntry(o.build);
    return entry && startLevel(engine, *entry, o.level);
  }
  // A flow's level scene on its own would play no level (its level number is set by the
  // menus): it plays the flow's first level, in its flow, so its buttons lead where they should.
  if (!o.scene.empty()) {
    if (const LevelEntry* entry = levelSceneOf(o.scene, o.content, flows)) {
      log.info("CONTENT", o.scene.string() + " is the " + std::string(entry->flow) + " level scene: playing level 1");
      return startLevel(engine, *entry, 1);
    }
  }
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
    engine.settings().attachFile(loaded.saveable ? file : std::filesystem::path(), session.dataFolder, &log);
    log.info("SETTINGS", "settings file " + file.string() + "; saved progress in " + session.dataFolder.string());
  } else {
    // But a ghost the player switched off stays out of their pictures too (the ghost is
    // their own best run, from their data folder), and the pictures show the interface at
    // the size and in the colours the player reads it in.
    const PlayerSettings own = loadSettings(settingsFile()).settings;
    chosen.ghost = own.ghost;
    chosen.uiScale = own.uiScale;
    chosen.highContrast = own.highContrast;
  }
  // The command line wins for this run, and is not saved.
  if (o.size) chosen.width = o.size->first, chosen.height = o.size->second;
  if (o.fullscreen) chosen.fullscreen = true;
  engine.settings().reset(chosen);
}

std::unique_ptr<sdl::WindowedGame> openWindow(const Options& o, Session& session, FlowScenes* flows, bool* noDisplay,
                                              const replay::GhostKit* ghosts, std::function<void(bool)> focusChanged) {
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
  window.ghosts = ghosts;
  window.focusChanged = std::move(focusChanged);
  std::string error;
  bool displayless = false;
  auto game = sdl::WindowedGame::open(host, window, error, &displayless);
  if (noDisplay) *noDisplay = !game && displayless;
  if (!game && !(noDisplay && displayless))
    host.log().error("WINDOW", error + "; run with --headless to play without a window");
  return game;
}

void endWithoutDisplay(Session& session) {
  Host& host = *session.host;
  host.log().error("WINDOW", "the display connection was lost; the game saves and ends (exit code 5)");
  host.engine().shutdown();  // the scene's scripts end and the store is checkpointed
  std::fflush(nullptr);
  // Not exit(): static destructors and the sanitizers' exit checks would reach the window.
  std::_Exit(kDisplayLost);
}

namespace {

int runHeadless(const Options& o) {
  Session session;
  if (openSession(o, session, true)) return kBadContent;
  Engine& engine = session.host->engine();
  SceneLoader loader(engine, o.content);
  FlowScenes flows(loader, o.build);
  // --record: the run from the first scene's start (its level number set, its flow chosen).
  bool saveFailed = false;
  auto runs = o.record.empty() ? nullptr : keepRuns(o, session, flows, &saveFailed);
  struct Detach {
    Engine& engine;
    replay::RunKeeper* kit;
    ~Detach() {
      if (kit) engine.removeKit(*kit);
    }
  } detach{engine, runs.get()};
  if (runs) engine.addKit(*runs);
  if (!startFirstScene(o, engine, session.host->log(), loader, flows, false)) return kBadContent;
  HeadlessGame game(engine);
  game.play(uint64_t(o.frames > 0 ? o.frames : kDefaultHeadlessFrames));
  if (runs) runs->finish();
  engine.shutdown();
  return saveFailed ? kCheckFailed : kOk;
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
  // The jeep game races the best run of the level played (drawn by the window, kept here).
  const LevelEntry* jeep = levelEntry("jeep");
  const auto* jeepLevel = jeep ? engine.registry().sharedValue(std::string(jeep->levelValue)) : nullptr;
  GuidanceKit* guidance = host.kit<GuidanceKit>();
  replay::GhostKit ghosts({
      .dataFolder = session.dataFolder,
      .flow = "jeep",
      .levelOf = [&](Scene& scene) {
        if (!jeep || !jeepLevel || !guidance || flows.flow() != jeep->flow || scene.buildIndex() != jeep->levelScene) return 0;
        const SharedValue v = jeepLevel->get();
        const int32_t* n = std::get_if<int32_t>(&v);
        return n ? int(*n) : 0;
      },
      .finished = [&](Scene&) { return levelCompleteShown(engine, false); },
      .guidance = guidance,
      .settings = &engine.settings(),
      .log = &host.log(),
  });
  engine.addKit(ghosts);
  // Every windowed run is recorded, a run per level (a fault keeps the run so far beside the log).
  auto runs = keepRuns(o, session, flows);
  engine.addKit(*runs);
  // The kits go before the engine does, on every way out (the engine's end reaches its kits).
  struct Detach {
    Engine& engine;
    Kit& kit;
    ~Detach() { engine.removeKit(kit); }
  } detach{engine, ghosts}, detachRuns{engine, *runs};
  auto game = openWindow(o, session, &flows, nullptr, &ghosts, [&runs](bool focused) { runs->focusChanged(focused); });
  if (!game) return kNoPlatform;
  if (!startFirstScene(o, engine, host.log(), loader, flows, true)) return kBadContent;
  auto failed = game->run();
  runs->finish();
  if (sdl::WindowedGame::displayLost()) endWithoutDisplay(session);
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
  if (o.level > 0) {
    const LevelEntry* entry = levelEntry(o.build);
    if (!o.scene.empty()) {
      std::fprintf(stderr, "terminus: --level plays a level of the --build flow; leave out --scene\n");
      return kUsage;
    }
    if (!entry || o.level > entry->levels) {
      std::fprintf(stderr, "terminus: --level %d: the %s game has levels 1 to %d\n", o.level, o.build.c_str(),
                   entry ? entry->levels : 0);
      return kUsage;
    }
  }
  return o.headless ? runHeadless(o) : runWindowed(o);
}

}  // namespace terminus::app
