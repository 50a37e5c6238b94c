#pragma once
// A replay played in the window (terminus replay FILE). The recorded run drives the engine
// (replay::Player is its input poll); the window's own events only steer the playing:
//
//   ReplayControls  the window's events as the replay's commands: Space or P pauses and
//                   goes on, Right or "." plays one frame (and pauses), Up or "+" and Down
//                   or "-" change the speed, 1, 2 and 4 set it; on a gamepad A pauses, the
//                   D-pad's right steps and its up and down change the speed. Escape (the
//                   pad's B or Start) or closing the window ends the replay. Nothing of it
//                   reaches the scene.
//   ReplayLoop      one pass per shown frame: the commands read, the recorded frames the
//                   pace asks for played (replay_pace.h), then step 10 once. At 1x a shown
//                   frame lasts as long as its recorded frame did, at 4x a quarter of its
//                   four frames' time. While the window is away nothing plays.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include <SDL.h>

#include "engine/frame_loop.h"
#include "engine/replay/replay_pace.h"

namespace terminus {
class Engine;
class SoundKit;
namespace replay {
class Player;
}
}  // namespace terminus

namespace terminus::sdl {

class ReplayControls {
 public:
  ReplayControls() = default;
  ReplayControls(const ReplayControls&) = delete;
  ReplayControls& operator=(const ReplayControls&) = delete;
  ~ReplayControls();

  /// Every pending event (or, while away, the first one within `waitMs`).
  void poll(replay::ReplayPace& pace, int waitMs = 0);
  void handle(const SDL_Event& event, replay::ReplayPace& pace);
  bool quitRequested() const { return quit_; }
  bool focused() const { return focused_; }

 private:
  std::unordered_map<int32_t, SDL_GameController*> pads_;
  bool quit_ = false;
  bool focused_ = true;
};

struct ReplayLoopHooks {
  std::function<double()> now{};           ///< seconds on a monotonic clock
  std::function<void(double)> sleep{};     ///< waits this many seconds
  std::function<void(const std::string& line)> present{};  ///< step 10, with the replay's line
  std::function<void()> paused{};          ///< once, when the window's focus goes
  std::function<void()> ended{};           ///< once, after the last recorded frame played
};

struct ReplayLoopOptions {
  bool fixedClock = false;    ///< no waits between shown frames (screenshots)
  double shortestFrame = 1.0 / 60;  ///< seconds a shown frame lasts at least while nothing plays
  int unfocusedWaitMs = 100;
};

class ReplayLoop {
 public:
  /// `total`: the recorded frames. `sound` may be null.
  ReplayLoop(Engine& engine, replay::Player& player, uint64_t total, ReplayControls& controls, SoundKit* sound,
             ReplayLoopHooks hooks, ReplayLoopOptions options);

  /// One shown frame (or a wait while the window is away); false once the player closed it.
  bool pass();
  replay::ReplayPace& pace() { return pace_; }
  std::string line() const;

 private:
  void setHeld(bool held);

  Engine& engine_;
  replay::Player& player_;
  uint64_t total_;
  ReplayControls& controls_;
  SoundKit* sound_;
  ReplayLoopHooks hooks_;
  ReplayLoopOptions options_;
  replay::ReplayPace pace_;
  FrameLoop frames_;
  bool away_ = false;
  bool ended_ = false;
};

}  // namespace terminus::sdl
