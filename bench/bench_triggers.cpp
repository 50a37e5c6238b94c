// Trigger volumes in Google Benchmark: the bench-triggers layout (see
// engine/physics/trigger_workload.h) with 1, 4 and 16 times the volumes. The time that
// matters is "per_step": wall time per physics step once the scene runs; the tree of
// volumes is built before timing starts.
#include <benchmark/benchmark.h>

#include "engine/physics/trigger_workload.h"

namespace {

void BM_TriggerStep(benchmark::State& state) {
  terminus::TriggerWorkload workload(int(state.range(0)));
  workload.run(60);  // the first second: builds the tree, boxes start moving
  uint64_t before = workload.result().physicsSteps;
  for (auto _ : state) workload.run(6);  // 6 frames of 1/60 s: 5 physics steps
  auto r = workload.result();
  double steps = double(r.physicsSteps - before);
  state.counters["volumes"] = r.volumes;
  state.counters["per_step"] = benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_TriggerStep)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
