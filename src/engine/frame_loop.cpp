#include "engine/frame_loop.h"

#include "engine/engine.h"

#include <cmath>

namespace terminus {

double FrameLoop::wholeTicks(double seconds) {
  // The fixed frame passes as it is (a run on the fixed clock lands on whole seconds).
  if (seconds == kFixedFrameSeconds || !(seconds >= 0 && seconds < 1e6)) return seconds;
  const double total = seconds + tickRest_;
  const double ticks = std::floor(total * kFrameTicksPerSecond + 0.5);
  const double out = ticks / kFrameTicksPerSecond;
  tickRest_ = total - out;
  return out;
}

void FrameLoop::step() {
  if (hooks_.beforeFrame) hooks_.beforeFrame();
  engine_.frame(hooks_.frameSeconds ? wholeTicks(hooks_.frameSeconds()) : kFixedFrameSeconds);
  if (hooks_.present) hooks_.present();
  ++frames_;
}

void FrameLoop::run(uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) step();
}

uint64_t FrameLoop::runUntil(const std::function<bool()>& done, uint64_t limit) {
  uint64_t ran = 0;
  // The limit is tested first, so done() is not asked again once it is reached.
  while (ran < limit && !done()) {
    step();
    ++ran;
  }
  return ran;
}

}  // namespace terminus
