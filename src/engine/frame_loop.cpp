/*
 * Runs engine frames between two optional hooks; run() and runUntil() both go through step(), so
 * frames_ counts their frames too.
 */
#include "engine/frame_loop.h"

#include "engine/engine.h"

namespace terminus {

void FrameLoop::step() {
  if (hooks_.beforeFrame) hooks_.beforeFrame();
  engine_.frame(hooks_.frameSeconds ? hooks_.frameSeconds() : kFixedFrameSeconds);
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
