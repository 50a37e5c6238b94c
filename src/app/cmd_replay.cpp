// terminus replay FILE: plays a recorded run back headless, from the start it kept (the
// saved keys in memory, never the player's own), with the frame times and input it kept,
// and compares where it ends with where the recording ended. It prints both checksums.
// A file of other content, of another format version or damaged is refused (exit 3)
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

  replay::Player player(engine, *recorded, [store] { return entries(*store); });
  FrameLoop loop(engine, {.frameSeconds = [&] { return player.nextSeconds(); }});
  uint64_t faultFrame = 0;
  const double gameStart = engine.clock().realTime();
  const auto wallStart = std::chrono::steady_clock::now();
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

  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double played = engine.clock().realTime() - gameStart;
  const uint64_t replayed = replay::dumpChecksum(engine, host.prefs(), entries(*store));
  const unsigned long long frames = recorded->frames.size();
  std::printf("replay: %llu frames recorded, %llu played\n", frames, static_cast<unsigned long long>(player.played()));
  std::printf("replay: %.1f s of play in %.3f s (%.0f times real time)\n", played, wall, wall > 0 ? played / wall : 0.0);
  std::printf("replay: recorded checksum %s\n", replay::hex(recorded->finalChecksum).c_str());
  std::printf("replay: replayed checksum %s\n", replay::hex(replayed).c_str());
  engine.shutdown();
  if (replayed == recorded->finalChecksum && player.firstDifferent() == 0) {
    std::printf("replay: the same state\n");
    return kOk;
  }
  if (player.firstDifferent() > 0)
    std::printf("replay: the state first differs in frames %llu to %llu\n",
                static_cast<unsigned long long>(player.lastMatching() + 1),
                static_cast<unsigned long long>(player.firstDifferent()));
  else
    std::printf("replay: the state first differs in frames %llu to %llu\n",
                static_cast<unsigned long long>(player.lastMatching() + 1), frames);
  return kCheckFailed;
}

}  // namespace terminus::app
