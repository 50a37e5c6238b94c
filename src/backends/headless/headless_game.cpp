/*
 * Plays an engine through a FrameLoop whose frame-time hook has been removed, so a caller's hooks
 * cannot change the clock.
 */
#include "backends/headless/headless_game.h"

#include <utility>

#include "engine/engine.h"

namespace terminus {

namespace {
FrameLoopHooks fixedClock(FrameLoopHooks hooks) {
  hooks.frameSeconds = {};
  return hooks;
}
}  // namespace

HeadlessGame::HeadlessGame(Engine& engine, FrameLoopHooks hooks)
    : engine_(engine), loop_(engine, fixedClock(std::move(hooks))) {}

uint64_t HeadlessGame::playUntil(double gameSeconds, uint64_t limitFrames) {
  // The frame limit ends the run if game time stops advancing.
  return loop_.runUntil([&] { return engine_.clock().time() >= gameSeconds; }, limitFrames);
}

}  // namespace terminus
