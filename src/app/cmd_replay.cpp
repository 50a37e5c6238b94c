// terminus replay FILE: plays a recorded run back, from the start it kept (the saved keys
// in memory, never the player's own), with the frame times and input it kept, and compares
// where it ends with where the recording ended. It prints both checksums. In the window
// (where there is a display, unless --headless) the player may pause, step and speed it
// up (backends/sdl/replay_loop.h); that changes when frames are shown, never what they
// play. A file of other content, of another format version or damaged is refused (exit 3)
// before anything plays.
#include <chrono>
#include <cstdio>
#include <memory>

#include "app/commands.h"
#include "engine/flow_scenes.h"
#include "engine/host.h"
#include "engine/frame_loop.h"
#include "engine/link_config.h"
#include "engine/memory_prefs_store.h"
#include "engine/playtest/property_access.h"
#include "engine/replay/recorder.h"
#include "engine/scene_loader.h"
#include "backends/sdl/windowed_game.h"
#include "game/register_game.h"

namespace terminus::app {

namespace {

int refuse(const ReplayOptions& r, const std::string& why) {
  std::fprintf(stderr, "terminus: replay: %s: refused: %s\n", r.file.string().c_str(), why.c_str());
  return kBadContent;
}

replay::StoreEntries entries(const MemoryPrefsStore& store) { return {store.values().begin(), store.values().end()}; }

}  // namespace

int runReplay(const Options& o, const ReplayOptions& r) {
  if ((r.headless || r.untilFault) && !o.screenshot.empty()) {
    std::fprintf(stderr, "terminus: replay: --screenshot needs the window; leave out --headless and --until-fault\n");
    return kUsage;
  }
  std::string error;
  auto bytes = replay::readReplayFile(r.file, error);
  if (!bytes) return refuse(r, error);
  replay::Refusal refusal;
  auto recorded = replay::decode(*bytes, refusal, error);
  if (!recorded) return refuse(r, error);
  const replay::ReplayStart& start = recorded->start;
  const uint64_t content = replay::contentHash(o.content);
  if (content != start.contentHash)
    return refuse(r, "recorded against other content (content " + replay::hex(start.contentHash) + "; " +
                         o.content.string() + " is " + replay::hex(content) + ")");
  if (start.program != TERMINUS_VERSION)
    std::printf("replay: recorded by terminus %s, played by %s\n", start.program.c_str(), TERMINUS_VERSION);

  auto owned = std::make_unique<MemoryPrefsStore>();
  MemoryPrefsStore* store = owned.get();
  for (const auto& [key, value] : start.store) store->set(key, value);
  Host host(HostOptions{.prefs = std::move(owned), .registerGame = registerGame});
  Logger& log = host.log();
  log.setEcho(false);
  Engine& engine = host.engine();
  configureLinks(engine.links(), o.content, log);
  if (auto bad = engine.assets().loadManifest(o.content / "assets.json")) return refuse(r, *bad);
  replay::applyStart(engine, start);
  // Faults from here on count, the first scene's load among them, as in the recording.
  const uint64_t faultsBefore = engine.faults().count();
  SceneLoader loader(engine, o.content);
  FlowScenes flows(loader, start.flow);
  engine.setSceneSource(flows.source());
  if (start.sceneFile.empty()) {
    if (auto failed = engine.loadNow(LoadRequest{.kind = LoadRequest::Kind::Flow, .index = start.sceneIndex, .name = start.flow}))
      return refuse(r, "its first scene does not load: " + *failed);
  } else {
    auto scene = loader.load(start.sceneFile, -1, error);
    if (!scene) return refuse(r, "its first scene does not load: " + error);
    engine.startScene(std::move(scene));
  }

  // The window opens before the player takes the engine's input (the window's own input
  // then never reaches the engine).
  std::unique_ptr<sdl::WindowedGame> game;
  if (!r.headless && !r.untilFault) {
    sdl::GameWindowOptions window;
    window.content = o.content;
    window.screenshot = o.screenshot;
    bool noDisplay = false;
    game = sdl::WindowedGame::open(host, window, error, &noDisplay);
    if (!game && (!noDisplay || !o.screenshot.empty())) {
      std::fprintf(stderr, "terminus: replay: %s; replay --headless plays without a window\n", error.c_str());
      engine.shutdown();
      return kNoPlatform;
    }
    if (!game) std::printf("replay: no display; playing headless\n");
  }

  replay::Player player(engine, *recorded, [store] { return entries(*store); });
  uint64_t faultFrame = 0;
  const double gameStart = engine.clock().realTime();
  const auto wallStart = std::chrono::steady_clock::now();
  const unsigned long long frames = recorded->frames.size();
  // What the replay ended in, said as soon as it does (the window stays up after).
  std::optional<int> result;
  auto report = [&] {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double played = engine.clock().realTime() - gameStart;
    const uint64_t replayed = replay::dumpChecksum(engine, host.prefs(), entries(*store));
    std::printf("replay: %llu frames recorded, %llu played\n", frames, static_cast<unsigned long long>(player.played()));
    if (!game)
      std::printf("replay: %.1f s of play in %.3f s (%.0f times real time)\n", played, wall, wall > 0 ? played / wall : 0.0);
    std::printf("replay: recorded checksum %s\n", replay::hex(recorded->finalChecksum).c_str());
    std::printf("replay: replayed checksum %s\n", replay::hex(replayed).c_str());
    if (replayed == recorded->finalChecksum && player.firstDifferent() == 0) {
      std::printf("replay: the same state\n");
      result = kOk;
    } else {
      std::printf("replay: the state first differs in frames %llu to %llu\n",
                  static_cast<unsigned long long>(player.lastMatching() + 1),
                  player.firstDifferent() > 0 ? static_cast<unsigned long long>(player.firstDifferent()) : frames);
      result = kCheckFailed;
    }
    std::fflush(stdout);
  };
  if (game) {
    auto failed = game->runReplay(player, frames, report);
    if (sdl::WindowedGame::displayLost()) {
      std::fflush(nullptr);
      std::_Exit(result.value_or(kDisplayLost));
    }
    engine.shutdown();
    game.reset();
    if (failed) {
      std::fprintf(stderr, "terminus: replay: %s\n", failed->c_str());
      return kCheckFailed;
    }
    if (!result) {
      std::printf("replay: closed at frame %llu of %llu: not compared\n",
                  static_cast<unsigned long long>(player.played()), frames);
      return kCheckFailed;
    }
    return *result;
  }

  FrameLoop loop(engine, {.frameSeconds = [&] { return player.nextSeconds(); }});
  while (!player.done()) {
    loop.step();
    if (r.untilFault && engine.faults().count() > faultsBefore) {
      faultFrame = player.played();
      break;
    }
  }
  if (r.untilFault) {
    if (faultFrame == 0) {
      std::printf("replay: no fault in %llu frames\n", static_cast<unsigned long long>(player.played()));
      engine.shutdown();
      return kCheckFailed;
    }
    auto faults = playtest::contentFaults(log);
    std::printf("replay: first fault in frame %llu: %s\n", static_cast<unsigned long long>(faultFrame),
                faults.empty() ? "(a fault)" : faults.front().c_str());
    engine.shutdown();
    return kOk;
  }

  report();
  engine.shutdown();
  return *result;
}

}  // namespace terminus::app
