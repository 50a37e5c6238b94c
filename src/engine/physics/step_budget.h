#pragma once
// StepBudget: a guard on how long one physics step takes. A scene whose step runs past
// kPhysicsStepBudget (real time) is said once per scene load, with the scene's name, the
// step's length and its number of bodies; the game goes on. The load's own limits on
// bodies (scene_budget.h) keep shipped and fuzzed scenes far from it: this is the warning
// for what counting at load cannot see (a pile the scripts make at run time, a slow machine).
#include <chrono>
#include <functional>
#include <optional>

namespace terminus {

/// Longest physics step before it is reported (seconds of real time): a frame of 60 Hz
/// holds up to about eight 20 ms steps' worth of game time, and one step alone past this
/// would already drop the frame rate below 20.
inline constexpr double kPhysicsStepBudget = 0.05;

class StepBudget {
 public:
  /// Seconds on a monotonic clock; the steady clock unless a test gives its own.
  using Clock = std::function<double()>;
  explicit StepBudget(Clock clock = {}) : clock_(clock ? std::move(clock) : Clock(steadySeconds)) {}

  /// A new scene: its first slow step is reported again.
  void restart() { said_ = false; }
  void begin() { start_ = clock_(); }
  /// The step's length in seconds, the first time in this scene that it is over the budget.
  std::optional<double> end() {
    const double took = clock_() - start_;
    if (said_ || !(took > kPhysicsStepBudget)) return std::nullopt;
    said_ = true;
    return took;
  }

 private:
  static double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  Clock clock_;
  double start_ = 0;
  bool said_ = false;
};

}  // namespace terminus
