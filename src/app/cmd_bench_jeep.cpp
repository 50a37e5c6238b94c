// terminus bench-jeep [--loads N]: the jeep game's twelve levels played through the real
// frame loop, headless, on the content folder's jeep build. First the jeep level scene is
// loaded N times (10 by default; the first load in the process is reported on its own),
// then each level in turn is set up as the level selection sets it up (level number,
// vehicle), loaded by its name "First", and driven by the chosen jeep's autopilot on the
// fixed 1/60 s clock until its complete panel shows. The levels load as the game loads
// them, through a scene cache: one of the benchmark's own, in a temporary folder that
// starts empty (never the player's cache), so the first level builds the scene from its
// files and writes its image and every later level builds it from that image. Prints the load times, each level's
// game seconds and wall time, the whole run's game seconds per wall second and the peak
// memory of the process; exits 1 when a level does not end on its complete panel (a fail
// or time-over panel, a content fault, or more than kLimit of game time). Figures are in
// docs/performance.md.
#include <sys/resource.h>
#include <time.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"
#include "engine/build_table.h"
#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/scene_cache.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"
#include "platform/autopilot.h"
#include "platform/scene.h"
#include "state/level_selection_state.h"
#include "state/rotate_bus_state.h"
#include "state/scene_list.h"

namespace terminus::app {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLimit = 600;  // game seconds a level may take before the run counts as stuck
constexpr int kJeeps = 5;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

/// Seconds of CPU the process has used: on a machine shared with other work, what a load
/// costs, where the wall time also counts the waits for a core.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool shown(Scene& scene, const char* path) {
  SceneObject* o = scene.find(path);
  return o && o->activeSelf();
}

double peakMebibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int runBenchJeep(const Options& o, int loads) {
  if (loads < 1) {
    std::fprintf(stderr, "terminus: --loads must be 1 or more\n");
    return kUsage;
  }
  Host host{HostOptions{.registerGame = registerGame}};
  host.log().setQuiet(true);
  Engine& engine = host.engine();
  if (auto error = engine.assets().loadContentManifest(o.content)) {
    std::fprintf(stderr, "bench-jeep: %s\n", error->c_str());
    return kBadContent;
  }
  std::string error;
  auto build = BuildTable::loadFlow(o.content, "jeep", error);
  if (!build) {
    std::fprintf(stderr, "bench-jeep: %s\n", error.c_str());
    return kBadContent;
  }
  SceneLoader loader(engine, o.content);
  engine.setSceneSource(makeSceneSource(loader, *build));
  const LoadRequest first{.kind = LoadRequest::Kind::Name, .name = std::string(scenes::jeep::kFirst)};

  // -- loading the jeep level ---------------------------------------------------------
  LevelSelectionState::levelnumber = 1;
  std::vector<double> wallMs, cpuMs;
  for (int i = 0; i < loads; ++i) {
    auto t0 = Clock::now();
    double c0 = cpuSeconds();
    if (auto failed = engine.loadNow(first)) {
      std::fprintf(stderr, "bench-jeep: the jeep level does not load: %s\n", failed->c_str());
      return kBadContent;
    }
    cpuMs.push_back(1000 * (cpuSeconds() - c0));
    wallMs.push_back(1000 * secondsSince(t0));
  }
  auto report = [](const char* what, const std::vector<double>& ms) {
    std::printf("  %s: first %.1f ms", what, ms[0]);
    if (ms.size() < 2) return std::printf("\n"), void();
    std::vector<double> rest(ms.begin() + 1, ms.end());
    std::sort(rest.begin(), rest.end());
    std::printf("; the next %zu: median %.1f ms, %.1f to %.1f ms\n", rest.size(), rest[rest.size() / 2], rest.front(),
                rest.back());
  };
  std::printf("bench-jeep: the jeep level scene, %zu objects, loaded %d times\n", engine.scene()->objectsInOrder().size(),
              loads);
  report("CPU per load ", cpuMs);
  report("wall per load", wallMs);

  // -- the twelve levels --------------------------------------------------------------
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "terminus-bench-jeep-XXXXXX").string();
  if (ec || !mkdtemp(pattern.data())) {
    std::fprintf(stderr, "bench-jeep: cannot make a folder for the scene cache\n");
    return kCheckFailed;
  }
  struct RemoveFolder {
    std::filesystem::path path;
    ~RemoveFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removeCache{pattern};
  SceneCache cache{std::filesystem::path(pattern)};
  engine.setSceneCache(&cache);
  FrameLoop frames(engine);
  double gameTotal = 0, wallTotal = 0;
  uint64_t frameTotal = 0;
  bool ok = true;
  for (int level = 1; level <= scenes::jeep::kLevelCount; ++level) {
    LevelSelectionState::levelnumber = level;
    RotateBusState::selectedCar = (level - 1) % kJeeps;
    auto t0 = Clock::now();
    if (auto failed = engine.loadNow(first)) {
      std::fprintf(stderr, "bench-jeep: level %d does not load: %s\n", level, failed->c_str());
      return kBadContent;
    }
    Scene& scene = *engine.scene();
    const std::string jeep = "Jeeps/Jeep" + std::to_string(RotateBusState::selectedCar);
    SceneObject* vehicle = scene.find(jeep);
    if (!vehicle || !vehicle->tryPart<Autopilot>()) {
      std::fprintf(stderr, "bench-jeep: no %s with an Autopilot\n", jeep.c_str());
      return kBadContent;
    }
    vehicle->part<Autopilot>().setEnabled(true);
    const uint64_t before = frames.frames();
    const uint64_t faultsBefore = engine.faults().count();
    frames.runUntil([&] {
      return shown(scene, "Canvas/CompletePanel") || shown(scene, "Canvas/FailPanel") ||
             shown(scene, "Canvas/TimeOver") || engine.clock().time() > kLimit;
    });
    const double wall = secondsSince(t0);
    const double game = engine.clock().time();
    const bool complete = shown(scene, "Canvas/CompletePanel");
    const uint64_t faults = engine.faults().count() - faultsBefore;
    std::printf("  level %2d: %6.1f game s, %6llu frames, %7.3f s wall, %6.0fx real time%s\n", level, game,
                static_cast<unsigned long long>(frames.frames() - before), wall, game / wall,
                complete && faults == 0 ? "" : complete ? " (content faults)" : " (did not finish)");
    ok = ok && complete && faults == 0;
    gameTotal += game;
    wallTotal += wall;
    frameTotal += frames.frames() - before;
  }
  engine.shutdown();
  engine.setSceneCache(nullptr);
  std::printf("  all twelve: %.1f game s in %.2f s wall (%llu frames): %.0f game seconds per wall second\n",
              gameTotal, wallTotal, static_cast<unsigned long long>(frameTotal), gameTotal / wallTotal);
  std::printf("  peak memory: %.1f MiB\n", peakMebibytes());
  if (!ok) std::fprintf(stderr, "bench-jeep: not every level ended on its complete panel\n");
  return ok ? kOk : kCheckFailed;
}

}  // namespace terminus::app
