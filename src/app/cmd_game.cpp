// terminus (no command): the game. It plays the chosen flow from build index 0 of
// content/builds/<flow>.json (or the scene named by --scene) in a window, or headless with
// --headless. Windowed, no display or no usable OpenGL is exit code 4, said once on stderr.
#include <cstdio>
#include <memory>

#include "app/commands.h"
#include "app/session.h"
#include "backends/headless/headless_game.h"
#include "backends/sdl/windowed_game.h"
#include "engine/build_table.h"
#include "engine/scene_loader.h"

namespace terminus::app {

namespace {

constexpr int kDefaultHeadlessFrames = 600;
constexpr int kDefaultScreenshotFrames = 60;  // one second of game time at the fixed clock

/// The flow's build and its first scene (or the --scene file), started. False when any of
/// it does not load; the error is logged.
bool startFirstScene(const Options& o, Engine& engine, Logger& log, const SceneLoader& loader,
                     std::optional<BuildTable>& build) {
  std::string error;
  const std::filesystem::path buildFile = o.content / "builds" / (o.build + ".json");
  // A --scene of a content folder without builds (a fixture) plays on its own: its loads
  // by index or name then fail and are logged; a reload still works.
  if (!o.scene.empty() && !std::filesystem::exists(buildFile)) {
    log.info("CONTENT", "no build in " + o.content.string() + ": playing " + o.scene.string() + " on its own");
    build = BuildTable();
  } else {
    build = BuildTable::load(buildFile, error);
    if (!build) {
      log.error("CONTENT", error);
      return false;
    }
  }
  // Loads by index or name from here on resolve in the flow's build, --scene or not.
  engine.setSceneSource(makeSceneSource(loader, *build));
  if (o.scene.empty()) {
    const std::optional<std::string> failed = engine.loadNow(LoadRequest{.kind = LoadRequest::Kind::Index, .index = 0});
    return !failed.has_value();
  }
  auto scene = loader.load(o.scene, -1, error);
  if (!scene) {
    log.error("CONTENT", error);
    return false;
  }
  engine.startScene(std::move(scene));
  return true;
}

int runHeadless(const Options& o) {
  Session session;
  if (openSession(o, session, true)) return kBadContent;
  Engine& engine = session.host->engine();
  SceneLoader loader(engine, o.content);
  std::optional<BuildTable> build;
  if (!startFirstScene(o, engine, session.host->log(), loader, build)) return kBadContent;
  HeadlessGame game(engine);
  game.play(uint64_t(o.frames > 0 ? o.frames : kDefaultHeadlessFrames));
  engine.shutdown();
  return kOk;
}

int runWindowed(const Options& o) {
  Session session;
  if (openSession(o, session, true)) return kBadContent;
  Host& host = *session.host;
  Engine& engine = host.engine();
  sdl::GameWindowOptions window;
  window.content = o.content;
  window.screenshot = o.screenshot;
  window.dataFolder = session.dataFolder;
  window.frames = o.frames > 0 ? o.frames : o.screenshot.empty() ? 0 : kDefaultScreenshotFrames;
  std::string error;
  // The window comes first: without one, no scene is started (its scripts would write
  // first-run progress for a game that never shows).
  auto game = sdl::WindowedGame::open(host, window, error);
  if (!game) {
    host.log().error("WINDOW", error + "; run with --headless to play without a window");
    return kNoPlatform;
  }
  SceneLoader loader(engine, o.content);
  std::optional<BuildTable> build;
  if (!startFirstScene(o, engine, host.log(), loader, build)) return kBadContent;
  auto failed = game->run();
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
