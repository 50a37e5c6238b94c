// terminus bench-triggers [--volume-scale N]: the trigger-volume workload (see
// engine/physics/trigger_workload.h) for 60 s of game time, headless. Prints the events
// counted and the wall time per physics step; fails when the counts are not the ones the
// layout gives (100 boxes x 3 laps x 50 volumes in their row = 15,000 enters and exits).
#include <cstdio>

#include "app/commands.h"
#include "engine/physics/trigger_workload.h"

namespace terminus::app {

int runBenchTriggers(const Options&, int volumeScale) {
  if (volumeScale < 1 || volumeScale > kMostVolumeScale) {
    std::fprintf(stderr, "terminus: --volume-scale must be 1 to %d\n", kMostVolumeScale);
    return kUsage;
  }
  constexpr int kFrames = 60 * 60;  // 60 s at 60 frames per second
  constexpr uint64_t kExpected = 15000;
  TriggerWorkload workload(volumeScale);
  workload.run(kFrames);
  TriggerWorkloadResult r = workload.result();

  double steps = r.physicsSteps ? double(r.physicsSteps) : 1;
  std::printf("bench-triggers: %d trigger volumes, %d kinematic boxes, 60 s of game time\n", r.volumes, r.boxes);
  std::printf("  physics steps      %llu\n", (unsigned long long)r.physicsSteps);
  std::printf("  enter events       %llu (expected %llu)\n", (unsigned long long)r.enters, (unsigned long long)kExpected);
  std::printf("  exit events        %llu (expected %llu)\n", (unsigned long long)r.exits, (unsigned long long)kExpected);
  std::printf("  stay events        %llu\n", (unsigned long long)r.stays);
  std::printf("  physics per step   %.4f ms mean (sync, simulate, triggers, hooks)\n", 1e3 * r.physicsSeconds / steps);
  std::printf("                     %.4f ms median, %.4f ms 99th percentile\n", 1e3 * r.medianStepSeconds,
              1e3 * r.p99StepSeconds);
  std::printf("  first step         %.3f ms (also builds the tree of %d volumes)\n", 1e3 * r.firstStepSeconds,
              r.volumes);
  std::printf("  frame loop / step  %.4f ms (everything, boxes moved by a kit)\n", 1e3 * r.loopSeconds / steps);

  bool ok = r.physicsSteps == 3000 && r.enters == kExpected && r.exits == kExpected && r.foundEnters == r.enters &&
            r.foundExits == r.exits;
  if (!ok) std::fprintf(stderr, "bench-triggers: the event counts are not what the layout gives\n");
  return ok ? kOk : kCheckFailed;
}

}  // namespace terminus::app
