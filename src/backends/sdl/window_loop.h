#pragma once
// WindowLoop: the windowed game's loop around the engine's FrameLoop. Each pass either
// runs one frame (steps 1 to 9 with the real frame time, SDL's events read in step 2, then
// step 10) or, while the window has lost its focus, runs none:
//
//   focus lost    the frame in progress ends as usual; from the next pass no frame runs,
//                 so no game time passes, no physics step is taken and no script runs, and
//                 the sound output is held (the scripts' own audio pause is left as it is)
//   while away    the loop waits for events, a tenth of a second at most at a time
//   focus back    sound resumes and frames run again; the first one is kFixedFrameSeconds
//                 long, as the first frame of all is, so the time away never reaches the
//                 game
//
// This pause is the engine loop's, not the game's: the time scale is never touched. A quit
// request (the window closed, SIGTERM or SIGINT, which SDL turns into a quit event, or a
// script's) ends the loop from either state: while away it is seen within one wait. A run
// with a frame count (`--frames`, screenshots) does not hold while away, so it always
// reaches its count.
#include <cstdint>
#include <functional>

#include "engine/frame_loop.h"

namespace terminus {
class Engine;
class SoundKit;
}  // namespace terminus

namespace terminus::sdl {

class InputBridge;

struct WindowLoopHooks {
  /// Seconds on a monotonic clock (SDL's performance counter).
  std::function<double()> now{};
  /// Waits this many seconds (SDL_Delay); frames are held to a shortest length.
  std::function<void(double)> sleep{};
  /// Before every frame (the attract demo's driver).
  std::function<void()> beforeFrame{};
  /// Step 10 of every frame: sound, links, drawing and the swap.
  std::function<void()> present{};
  /// Once, when the focus goes: draw what a player sees while away.
  std::function<void()> paused{};
};

struct WindowLoopOptions {
  bool fixedClock = false;      ///< every frame kFixedFrameSeconds long (screenshots)
  double shortestFrame = 0;     ///< seconds; a faster frame waits the rest
  int unfocusedWaitMs = 100;    ///< longest wait for an event while away
  bool holdWhileAway = true;    ///< false: frames run whether or not the window has the focus
};

class WindowLoop {
 public:
  /// `sound` may be null (no sound kit).
  WindowLoop(Engine& engine, InputBridge& input, SoundKit* sound, WindowLoopHooks hooks, WindowLoopOptions options);

  /// One pass: a frame when the window has the focus, else a wait for it. False once the
  /// game should end: the window was closed, a signal or a script asked to quit.
  bool pass();
  /// Frames run so far.
  uint64_t frames() const { return loop_.frames(); }
  /// Whether the last pass ran no frame because the focus was away.
  bool paused() const { return paused_; }
  /// The next frame is kFixedFrameSeconds long (after a wait the game must not see: the
  /// focus coming back, a scene load drawn over several swaps).
  void restartClock();

 private:
  double frameSeconds();
  bool quitRequested() const;
  void setHeld(bool held);

  Engine& engine_;
  InputBridge& input_;
  SoundKit* sound_;
  WindowLoopHooks hooks_;
  WindowLoopOptions options_;
  FrameLoop loop_;
  double frameStart_ = -1;  // when the running frame began; <0: the next is the first
  bool paused_ = false;
};

}  // namespace terminus::sdl
