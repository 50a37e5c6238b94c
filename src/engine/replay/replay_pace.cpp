/*
 * Keeps the player's pause, speed and asked steps: apply changes them, take turns them into a
 * number of frames to play, and line puts them into words.
 */
#include "engine/replay/replay_pace.h"

namespace terminus::replay {

void ReplayPace::apply(Command command) {
  switch (command) {
    case Command::Pause:
      paused_ = !paused_;
      steps_ = 0;
      break;
    case Command::Step:
      paused_ = true;
      ++steps_;
      break;
    // One notch up: 1 gives 2, while 2 and 4 give 4.
    case Command::Faster: speed_ = speed_ >= 2 ? 4 : 2; break;
    case Command::Slower: speed_ = speed_ <= 2 ? 1 : 2; break;
    case Command::Speed1: speed_ = 1; break;
    case Command::Speed2: speed_ = 2; break;
    case Command::Speed4: speed_ = 4; break;
  }
}

int ReplayPace::take() {
  if (!paused_) return speed_;
  const int n = steps_;
  steps_ = 0;
  return n;
}

std::string ReplayPace::line(uint64_t played, uint64_t total) const {
  // The end is tested first, so it shows even when paused.
  const std::string state = played >= total ? "the end" : paused_ ? "paused" : std::to_string(speed_) + "x";
  return "Replay: " + state + "   frame " + std::to_string(played) + " of " + std::to_string(total) +
         "   (Space: pause, Right: one frame, 1 2 4: speed, Esc: close)";
}

}  // namespace terminus::replay
