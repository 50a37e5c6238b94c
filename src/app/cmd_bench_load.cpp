// terminus bench-load [--scene FILE] [--repeat N]: loads a scene of the content folder N
// times (20 by default; the bus level unless --scene names another) through the scene
// loader, as a scene load of the game does, and starts it: reading and checking the files
// (JSON, prefabs, fields, references), building the objects and parts, then the engine's
// start (the kits bind the physics, movers, cameras and sounds; the first begin phase
// runs). Prints the median and the fastest wall time of each phase and of the whole, the
// objects and the process's peak memory. Figures are in docs/performance.md.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/commands.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"
#include "state/menu_manager_state.h"

namespace terminus::app {

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Spread {
  double median = 0, fastest = 0;
};

Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front()};
}

}  // namespace

int runBenchLoad(const Options& o, int repeat) {
  const std::filesystem::path scene = o.scene.empty() ? std::filesystem::path("scenes/bus_level.json") : o.scene;
  if (repeat < 1) {
    std::fprintf(stderr, "terminus: --repeat must be 1 or more\n");
    return kUsage;
  }
  Host host(HostOptions{.registerGame = registerGame});
  host.log().setQuiet(true);
  Engine& engine = host.engine();
  if (auto error = engine.assets().loadContentManifest(o.content)) {
    std::fprintf(stderr, "bench-load: %s\n", error->c_str());
    return kBadContent;
  }
  // A level scene plays level 1, as its menu button would start it.
  MenuManagerState::levelNumber = 1;
  std::vector<double> loads, starts, totals;
  size_t objects = 0;
  for (int i = 0; i < repeat; ++i) {
    SceneLoader loader(engine, o.content);
    std::string error;
    auto t0 = Clock::now();
    auto loaded = loader.load(scene, -1, error);
    auto t1 = Clock::now();
    if (!loaded) {
      std::fprintf(stderr, "bench-load: %s\n", error.c_str());
      return kBadContent;
    }
    objects = loaded->objectsInOrder().size();
    engine.startScene(std::move(loaded));
    auto t2 = Clock::now();
    loads.push_back(ms(t1 - t0));
    starts.push_back(ms(t2 - t1));
    totals.push_back(ms(t2 - t0));
  }
  host.registry().resetShared();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  Spread load = spread(loads), start = spread(starts), total = spread(totals);
  std::printf("bench-load: %s, %zu objects, %d loads\n", scene.string().c_str(), objects, repeat);
  std::printf("  read and build: median %.1f ms, fastest %.1f ms\n", load.median, load.fastest);
  std::printf("  start:          median %.1f ms, fastest %.1f ms\n", start.median, start.fastest);
  std::printf("  whole load:     median %.1f ms, fastest %.1f ms\n", total.median, total.fastest);
  std::printf("  peak memory: %ld KiB (ru_maxrss)\n", usage.ru_maxrss);
  return kOk;
}

}  // namespace terminus::app
