#pragma once
// FrameLoop: the one loop that drives an Engine frame after frame: the unscaled time of the
// frame from its clock, Engine::frame (steps 1 to 9), then the backend's step 10 (render
// and sound; nothing headless). The headless game, the demo, the play-test runner, the
// window and the benchmarks all drive their engine through one.
#include <cstdint>
#include <functional>

namespace terminus {

class Engine;

/// The unscaled length of a frame on a fixed clock (headless runs, playtests, screenshots,
/// benchmarks): 1/60 s, so 60 frames make one second of game time exactly.
inline constexpr double kFixedFrameSeconds = 1.0 / 60;
/// A frame time from a real clock is handed on in whole ticks of 100 microseconds (what is
/// cut off goes to the next frame, so no time is lost): a recorded replay then keeps a
/// frame's time in a byte or two.
inline constexpr double kFrameTicksPerSecond = 1e4;

struct FrameLoopHooks {
  /// Unscaled seconds of the next frame; empty: kFixedFrameSeconds.
  std::function<double()> frameSeconds{};
  /// Before each frame: a scripted press, or reading input while no scene runs.
  std::function<void()> beforeFrame{};
  /// Step 10, after each frame: render and sound.
  std::function<void()> present{};
};

class FrameLoop {
 public:
  explicit FrameLoop(Engine& engine, FrameLoopHooks hooks = {}) : engine_(engine), hooks_(std::move(hooks)) {}

  /// One frame.
  void step();
  /// `count` frames.
  void run(uint64_t count);
  /// Frames until `done()` holds (asked before each frame), at most `limit`; returns how
  /// many ran.
  uint64_t runUntil(const std::function<bool()>& done, uint64_t limit = UINT64_MAX);
  /// Frames this loop has run.
  uint64_t frames() const { return frames_; }

 private:
  double wholeTicks(double seconds);

  Engine& engine_;
  FrameLoopHooks hooks_;
  double tickRest_ = 0;  // seconds cut off the frames so far, for the next
  uint64_t frames_ = 0;
};

}  // namespace terminus
