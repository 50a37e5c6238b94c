#pragma once
// The trigger benchmark's workload, shared by `terminus bench-triggers` and the Google
// Benchmark target: 2,000 still trigger volumes (2 m boxes on a 50 x 40 grid, 4 m apart,
// centres at x = 4 col + 2, z = 4 row) and 100 kinematic 1 m boxes, box i starting at
// x = 64 (i / 40), z = 4 (i % 40), each moved +x at 10 m/s every physics step and put back
// 200 m when it reaches x = 200. `volumeScale` multiplies the volumes; the extra ones stand
// in grid rows beyond z = 156, which no box crosses.
#include <chrono>
#include <cstdint>
#include <memory>

namespace terminus {

struct TriggerWorkloadResult {
  uint64_t physicsSteps = 0;
  uint64_t enters = 0;       ///< delivered to the boxes' scripts
  uint64_t exits = 0;
  uint64_t stays = 0;
  uint64_t foundEnters = 0;  ///< found by the trigger system (before delivery)
  uint64_t foundExits = 0;
  double physicsSeconds = 0;  ///< wall time inside the physics kit (sync, step, triggers, hooks)
  double firstStepSeconds = 0;   ///< the first step, which also builds the volumes' tree
  double medianStepSeconds = 0;  ///< of every step
  double p99StepSeconds = 0;
  double loopSeconds = 0;     ///< wall time of the whole frame loop
  int volumes = 0;
  int boxes = 0;
};

class TriggerWorkload {
 public:
  static constexpr int kColumns = 50;
  static constexpr int kRows = 40;
  static constexpr int kBoxes = 100;

  explicit TriggerWorkload(int volumeScale = 1);
  ~TriggerWorkload();
  TriggerWorkload(const TriggerWorkload&) = delete;
  TriggerWorkload& operator=(const TriggerWorkload&) = delete;

  /// Run `frames` frames of 1/60 s (3,600 frames: 60 s of game time, 3,000 physics steps).
  void run(int frames);
  /// Totals since the workload was built.
  TriggerWorkloadResult result() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace terminus
