#pragma once
// The bus level timer's values, written by the level's other scripts to tell it the
// level is over. They live for the whole run of the program.
#include <cstdint>

namespace terminus {

struct TimerState {
  /// 0: nothing to report; 1: time is up (the timer fails the level, then sets 0);
  /// 2: the level is complete (the countdown ends without failing).
  static inline int32_t GameOverChecker = 0;
  /// Read once when the countdown starts: true keeps the clock from running in this scene.
  static inline bool stop = false;
};

}  // namespace terminus
