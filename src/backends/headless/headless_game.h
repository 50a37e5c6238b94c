#pragma once
// HeadlessGame: the game without a window. Every frame is kFixedFrameSeconds of unscaled
// time, nothing is drawn, sound sources keep their time but nothing is heard, and links
// are recorded by the engine's Links rather than opened. `terminus --headless` and the
// demo play through it; the play-test runner drives its own FrameLoop with the frame time
// a script sets.
#include <cstdint>

#include "engine/frame_loop.h"

namespace terminus {

class HeadlessGame {
 public:
  /// `hooks.frameSeconds` is ignored: the clock is fixed.
  explicit HeadlessGame(Engine& engine, FrameLoopHooks hooks = {});

  /// Plays `frames` frames.
  void play(uint64_t frames) { loop_.run(frames); }
  /// Plays until the running scene's game time reaches `gameSeconds` or `limitFrames` ran;
  /// returns the frames played.
  uint64_t playUntil(double gameSeconds, uint64_t limitFrames);

  FrameLoop& loop() { return loop_; }

 private:
  Engine& engine_;
  FrameLoop loop_;
};

}  // namespace terminus
