// Scheduler micro-benchmarks: the cost of one wake, of a frame with many runs pending and
// none due, and of starting a run, against the number of runs pending. The whole-process
// workloads are `terminus bench-scheduler W1|W2|W4`; figures in docs/performance.md.
#include <benchmark/benchmark.h>

#include "engine/frame_loop.h"
#include "engine/host.h"
#include "platform/scene_script.h"

using namespace terminus;

namespace {


/// One endless run, waking every `period` seconds of game time.
class Looper : public SceneScript {
 public:
  double period = 0.5;
  int64_t wakes = 0;
  void onBegin() override { start(loop()); }
  TimedSequence loop() {
    for (;;) {
      co_await wait(period);
      ++wakes;
    }
  }
};

/// Starts single-wait runs when asked.
class Starter : public SceneScript {
 public:
  void startOne(double seconds) { start(once(seconds)); }
  TimedSequence once(double seconds) { co_await wait(seconds); }
};

struct Bench {
  Host host{HostOptions{.withKits = false}};
  FrameLoop loop{host.engine()};
  Starter* starter = nullptr;

  /// A scene of `loopers` objects whose runs wake every `period` s, and one Starter.
  explicit Bench(int loopers, double period) {
    host.registry().add<Looper>("Looper");
    host.registry().add<Starter>("Starter");
    restart(loopers, period);
  }
  void restart(int loopers, double period) {
    auto scene = host.engine().newScene("bench");
    for (int i = 0; i < loopers; ++i) scene->add<Looper>(scene->create("L")).period = period;
    starter = &scene->add<Starter>(scene->create("S"));
    host.engine().startScene(std::move(scene));
  }
};

// All N runs wake together every 30 frames: time per wake, heap of N.
void BM_WakeDueRuns(benchmark::State& state) {
  const int n = int(state.range(0));
  Bench b(n, 0.5);
  for (auto _ : state)
    b.loop.run(30);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WakeDueRuns)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A frame with N runs pending and none due must not depend on N.
void BM_FrameWithNothingDue(benchmark::State& state) {
  const int n = int(state.range(0));
  Bench b(n, 1e6);
  for (auto _ : state) b.loop.step();
}
BENCHMARK(BM_FrameWithNothingDue)->Arg(0)->Arg(10000)->Arg(100000);

// Starting a run that waits 15 s with N pending: the first step and one heap push.
void BM_StartRun(benchmark::State& state) {
  const int n = int(state.range(0));
  Bench b(n, 1e6);
  int started = 0;
  for (auto _ : state) {
    b.starter->startOne(15.0);
    if (++started == 1 << 16) {  // keep the heap near N: a fresh scene now and then
      state.PauseTiming();
      b.restart(n, 1e6);
      started = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StartRun)->Arg(0)->Arg(30000)->Arg(100000);

}  // namespace
