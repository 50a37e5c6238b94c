#pragma once
// The clock that scripts read. Game time is an integer count of nanoseconds since the
// scene's first begin phase; the time scale is engine-wide and survives scene loads.
#include <cstdint>
#include <limits>

namespace terminus {

using Nanos = int64_t;
constexpr Nanos kNanosPerSecond = 1'000'000'000;
/// Longest span the clock handles, about 73 years: longer waits are clamped to it, so
/// sums of a due time and a delay never overflow.
constexpr double kMaxSeconds = 2.3e9;
/// Seconds to nanoseconds, rounded to the nearest nanosecond, clamped to +-kMaxSeconds
/// (NaN counts as 0).
constexpr Nanos toNanos(double seconds) {
  if (!(seconds == seconds)) return 0;
  if (seconds > kMaxSeconds) seconds = kMaxSeconds;
  if (seconds < -kMaxSeconds) seconds = -kMaxSeconds;
  return Nanos(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5));
}
constexpr double toSeconds(Nanos n) { return double(n) / 1e9; }

/// Fixed physics step: 0.02 s of game time.
constexpr Nanos kPhysicsStep = 20'000'000;
/// Largest time scale: a hundred times normal speed. The game uses 0 to 1; anything larger
/// is a mistake, and a huge one would run game time past what the clock can count.
constexpr double kMaxTimeScale = 100;

class GameClock {
 public:
  /// Global time scale (0 freezes game time, 1 is normal). A change made during a frame
  /// takes effect from the next frame. A scale below 0 or above kMaxTimeScale is a content
  /// fault and is clamped to the range; one that is not a number is a fault and ignored.
  double timeScale() const { return timeScale_; }
  void setTimeScale(double s);

  /// Scaled frame time in seconds, the same for the whole frame.
  double deltaTime() const { return toSeconds(scaledDelta_); }
  Nanos deltaNanos() const { return scaledDelta_; }
  /// Real (unscaled) frame time in seconds.
  double unscaledDeltaTime() const { return unscaledDelta_; }
  /// Game time of this frame in seconds since the scene started.
  double time() const { return toSeconds(now_); }
  Nanos now() const { return now_; }
  /// Unscaled seconds since the program started.
  double realTime() const { return realTime_; }
  /// Frames since the program started.
  uint64_t frame() const { return frame_; }

  // Engine side ---------------------------------------------------------------------
  /// Step 1 of the frame: scaled time = min(dt, 1/3 s) x scale, added to game time. A
  /// frame time below 0, infinite or not a number counts as 0.
  void beginFrame(double unscaledSeconds) {
    if (!(unscaledSeconds >= 0 && unscaledSeconds < std::numeric_limits<double>::infinity())) unscaledSeconds = 0;
    ++frame_;
    unscaledDelta_ = unscaledSeconds;
    realTime_ += unscaledSeconds;
    double clamped = unscaledSeconds < 1.0 / 3.0 ? unscaledSeconds : 1.0 / 3.0;
    // Game time is the rounded exact sum, so frames of 1/60 s land on whole seconds. It
    // stops at kMaxSeconds (decades of play) rather than overflow.
    exactNow_ += clamped * timeScale_ * 1e9;
    if (exactNow_ > kMaxSeconds * 1e9) exactNow_ = kMaxSeconds * 1e9;
    Nanos next = Nanos(exactNow_ + 0.5);
    scaledDelta_ = next - now_;
    now_ = next;
  }
  /// A new scene starts its game time at 0.
  void restartGameTime() {
    now_ = 0;
    exactNow_ = 0;
    scaledDelta_ = 0;
  }

 private:
  double timeScale_ = 1.0;
  double unscaledDelta_ = 0;
  double realTime_ = 0;
  Nanos scaledDelta_ = 0;
  Nanos now_ = 0;
  double exactNow_ = 0;  // nanoseconds
  uint64_t frame_ = 0;
};

}  // namespace terminus
