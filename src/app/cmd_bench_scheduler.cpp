// terminus bench-scheduler W1|W2|W4: sequence runs through the real frame loop, headless,
// 3,600 frames of 1/60 s with physics steps of 0.02 s of game time and no kits but the
// workload's own. Prints wall time per frame, peak memory and the counters; exits 1 when a
// counter is not its exact expected value. Figures are in docs/performance.md.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#include "app/commands.h"
#include "engine/host.h"
#include "engine/frame_loop.h"
#include "engine/kit.h"
#include "game/register_game.h"
#include "platform/scene_script.h"

namespace terminus::app {

namespace {

constexpr int kFrames = 3600;

/// W1 / W4: one endless run per object, a tick every half second of game time.
class BenchTicker : public SceneScript {
 public:
  int64_t* counter = nullptr;
  void onBegin() override { start(tick()); }
  TimedSequence tick() {
    for (;;) {
      co_await wait(0.5);
      ++*counter;
    }
  }
};

/// W2: runs that wait 15 s once, as a traffic sensor starts them while a car stays inside.
class BenchSpawner : public SceneScript {
 public:
  int64_t* counter = nullptr;
  int perStep = 0;
  void spawn() {
    for (int i = 0; i < perStep; ++i) start(pending());
  }
  TimedSequence pending() {
    co_await wait(15.0);
    ++*counter;
  }
};

/// W2: asks the spawner for its runs at every fixed step, as the trigger system would.
class SpawnKit : public Kit {
 public:
  BenchSpawner* spawner = nullptr;
  void fixedStep(Scene&) override {
    if (spawner) spawner->spawn();
  }
  void sceneEnding(Scene&) override { spawner = nullptr; }
};

struct Workload {
  const char* name;
  int tickers;       // objects with a BenchTicker
  int spawnPerStep;  // runs started per physics step
  double timeScale;
  int64_t expected;
};

// W1: 10,000 runs x 120 ticks in 60 s. W4: the same at scale 0.3, 18 s of game time, 36
// ticks each. W2: a run started at frame f (game time f/60 s) falls due at frame f + 900;
// the steps of the first 2,700 frames (45 s: 2,250 steps of 40 runs) finish in time.
constexpr Workload kWorkloads[] = {
    {"W1", 10000, 0, 1.0, 1'200'000},
    {"W2", 0, 40, 1.0, 90'000},
    {"W4", 10000, 0, 0.3, 360'000},
};

double millis(int64_t nanos) { return double(nanos) / 1e6; }

}  // namespace

int runBenchScheduler(const Options&, const std::string& name) {
  const Workload* w = nullptr;
  for (auto& candidate : kWorkloads)
    if (name == candidate.name) w = &candidate;
  if (!w) {
    std::fprintf(stderr, "terminus: bench-scheduler: unknown workload '%s' (W1, W2 or W4)\n", name.c_str());
    return kUsage;
  }

  Host host{HostOptions{.withKits = false, .registerGame = registerGame}};
  host.registry().add<BenchTicker>("BenchTicker");
  host.registry().add<BenchSpawner>("BenchSpawner");
  Engine& engine = host.engine();
  int64_t counter = 0;
  SpawnKit kit;
  engine.addKit(kit);

  auto scene = engine.newScene(std::string("bench-") + w->name);
  for (int i = 0; i < w->tickers; ++i) {
    auto& t = scene->add<BenchTicker>(scene->create("Ticker" + std::to_string(i)));
    t.counter = &counter;
  }
  if (w->spawnPerStep > 0) {
    auto& s = scene->add<BenchSpawner>(scene->create("Sensor"));
    s.counter = &counter;
    s.perStep = w->spawnPerStep;
    kit.spawner = &s;
  }
  engine.clock().setTimeScale(w->timeScale);
  engine.startScene(std::move(scene));

  FrameLoop loop(engine);
  std::vector<int64_t> wall(kFrames);
  size_t peakPending = 0;
  for (int f = 0; f < kFrames; ++f) {
    auto t0 = std::chrono::steady_clock::now();
    loop.step();
    auto t1 = std::chrono::steady_clock::now();
    wall[f] = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
    peakPending = std::max(peakPending, engine.scheduler().liveRuns());
  }
  const double gameSeconds = engine.clock().time();
  const uint64_t steps = engine.physicsSteps();
  const size_t pendingAtEnd = engine.scheduler().liveRuns();

  std::vector<int64_t> sorted = wall;
  std::sort(sorted.begin(), sorted.end());
  const int64_t median = (sorted[kFrames / 2 - 1] + sorted[kFrames / 2]) / 2;
  const int64_t total = std::accumulate(wall.begin(), wall.end(), int64_t(0));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);

  std::printf("bench-scheduler %s: %d frames of 1/60 s, time scale %.1f, %.3f s of game time, %llu physics steps\n",
              w->name, kFrames, w->timeScale, gameSeconds, static_cast<unsigned long long>(steps));
  std::printf("  wall per frame: median %.4f ms, mean %.4f ms, worst %.3f ms (total %.1f ms)\n", millis(median),
              millis(total) / kFrames, millis(sorted.back()), millis(total));
  if (counter > 0)
    std::printf("  wall per wake: %.2f ns (all frames' wall time over the counter)\n", double(total) / double(counter));
  std::printf("  peak memory: %ld KiB (ru_maxrss)\n", usage.ru_maxrss);
  std::printf("  runs pending: peak %zu, at the end %zu\n", peakPending, pendingAtEnd);
  const bool ok = counter == w->expected;
  std::printf("  counter: %lld, expected %lld: %s\n", static_cast<long long>(counter),
              static_cast<long long>(w->expected), ok ? "ok" : "WRONG");
  engine.shutdown();
  return ok ? kOk : kCheckFailed;
}

}  // namespace terminus::app
