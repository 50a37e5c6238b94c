// terminus bench-load [--scene FILE] [--repeat N]: loads a scene of the content folder
// (the bus level unless --scene names another) through the scene loader, as a scene load
// of the game does, and starts it: N times from its files (reading and checking the JSON,
// prefabs, fields and references, building the objects and parts) and N times from the
// scene's image in a scene cache of the benchmark's own, taking turns; each followed by
// the engine's start (the kits bind the physics, movers, cameras and sounds; the first
// begin phase runs). Prints the median of each phase and of the whole for both, their
// ratio, the image's size and the process's peak memory. Exits 1 when a load meant to
// come from the image did not. Figures are in docs/performance.md.
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/commands.h"
#include "engine/host.h"
#include "engine/scene_cache.h"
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
  // The images go to a folder of the benchmark's own, never the player's cache: the first
  // load writes the scene's image, every later one reads it.
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "terminus-bench-load-XXXXXX").string();
  if (ec || !mkdtemp(pattern.data())) {
    std::fprintf(stderr, "bench-load: cannot make a folder for the scene cache\n");
    return kCheckFailed;
  }
  const std::filesystem::path cacheFolder = pattern;
  struct RemoveFolder {
    std::filesystem::path path;
    ~RemoveFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removeCache{cacheFolder};

  Host host(HostOptions{.registerGame = registerGame});
  host.log().setQuiet(true);
  Engine& engine = host.engine();
  if (auto error = engine.assets().loadContentManifest(o.content)) {
    std::fprintf(stderr, "bench-load: %s\n", error->c_str());
    return kBadContent;
  }
  SceneCache cache(cacheFolder);
  // A level scene plays level 1, as its menu button would start it.
  MenuManagerState::levelNumber = 1;
  struct Series {
    std::vector<double> loads, starts, totals;
  } files, images;
  size_t objects = 0;
  // One load and start; false (said why) when the scene does not load, or when a load that
  // should come from the image did not.
  auto once = [&](Series* into, bool fromImage) {
    engine.setSceneCache(fromImage ? &cache : nullptr);
    SceneLoader loader(engine, o.content);
    std::string error;
    auto t0 = Clock::now();
    auto loaded = loader.load(scene, -1, error);
    auto t1 = Clock::now();
    if (!loaded) {
      std::fprintf(stderr, "bench-load: %s\n", error.c_str());
      return false;
    }
    if (into == &images && cache.outcome() != SceneCache::Outcome::Loaded) {
      std::fprintf(stderr, "bench-load: the scene was not built from its image (%s)\n", outcomeName(cache.outcome()));
      return false;
    }
    objects = loaded->objectsInOrder().size();
    engine.startScene(std::move(loaded));
    auto t2 = Clock::now();
    if (into) {
      into->loads.push_back(ms(t1 - t0));
      into->starts.push_back(ms(t2 - t1));
      into->totals.push_back(ms(t2 - t0));
    }
    return true;
  };
  // The first load writes the image; then loads from the files and from the image take
  // turns, so both series meet the same machine.
  if (!once(nullptr, true)) return kBadContent;
  for (int i = 0; i < repeat; ++i)
    if (!once(&files, false) || !once(&images, true)) return kCheckFailed;
  engine.setSceneCache(nullptr);
  host.registry().resetShared();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("bench-load: %s, %zu objects, %d loads from the files and %d from the scene's image, taking turns\n",
              scene.string().c_str(), objects, repeat, repeat);
  auto print = [](const char* what, const Series& s) {
    Spread load = spread(s.loads), start = spread(s.starts), total = spread(s.totals);
    std::printf("  %s: read and build %.1f ms, start %.1f ms, whole load %.1f ms (medians; fastest whole %.1f ms)\n",
                what, load.median, start.median, total.median, total.fastest);
    return total.median;
  };
  double fromFiles = print("from the files", files);
  double fromImage = print("from the image", images);
  std::printf("  the image: %.0f KiB; whole load from the files / from the image: %.2f x\n",
              double(std::filesystem::file_size(cache.imagePath(o.content, scene.lexically_normal().string()), ec)) /
                  1024,
              fromFiles / fromImage);
  std::printf("  peak memory: %ld KiB (ru_maxrss)\n", usage.ru_maxrss);
  return kOk;
}

}  // namespace terminus::app
