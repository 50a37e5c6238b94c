#pragma once
// ReplayPace: how a replay in the window moves on, as its player asks. Paused, no recorded
// frame plays; each step asked plays exactly one (and pauses); at 2x or 4x each shown frame
// plays two or four recorded frames at their recorded length. So whatever the player does,
// every recorded frame plays once, in order, with its own time: the replay ends with the
// recording's checksums.
#include <cstdint>
#include <string>

namespace terminus::replay {

class ReplayPace {
 public:
  enum class Command { Pause, Step, Faster, Slower, Speed1, Speed2, Speed4 };

  /// Pause toggles; Step pauses and asks for one frame; the speeds go 1x, 2x, 4x.
  void apply(Command command);
  bool paused() const { return paused_; }
  int speed() const { return speed_; }
  /// The recorded frames the next shown frame plays: the steps asked while paused, else
  /// the speed. Taking them clears the steps.
  int take();
  /// The line the window shows: "Replay: paused", "Replay: 4x" or "Replay: the end",
  /// then the frame ("frame 120 of 3719") and the keys.
  std::string line(uint64_t played, uint64_t total) const;

 private:
  bool paused_ = false;
  int speed_ = 1;
  int steps_ = 0;
};

}  // namespace terminus::replay
