/*
 * Runs the engine's frames at the window's pace and stops them while the focus is away. pass()
 * either waits for events or steps the FrameLoop, which calls back through the hooks set in the
 * constructor and takes its frame length from frameSeconds(). They share frameStart_:
 * frameSeconds() sets it, restartClock() clears it, and pass() works out its sleep from it.
 */
#include "backends/sdl/window_loop.h"

#include "backends/sdl/input_bridge.h"
#include "engine/engine.h"
#include "engine/sound_kit.h"

namespace terminus::sdl {

WindowLoop::WindowLoop(Engine& engine, InputBridge& input, SoundKit* sound, WindowLoopHooks hooks,
                       WindowLoopOptions options)
    : engine_(engine),
      input_(input),
      sound_(sound),
      hooks_(std::move(hooks)),
      options_(options),
      loop_(engine, FrameLoopHooks{
                        .frameSeconds = [this] { return frameSeconds(); },
                        .beforeFrame = [this] {
                          if (hooks_.beforeFrame) hooks_.beforeFrame();
                          // Without a scene, step 2 does not run: read the events here.
                          if (!engine_.scene()) input_.poll();
                        },
                        .present = [this] { if (hooks_.present) hooks_.present(); },
                    }) {}

// Measured from start to start, so the sleep at the end of pass() counts in the next frame: 3 ms
// of work and 5 ms of sleep give about 8 ms.
double WindowLoop::frameSeconds() {
  const double now = hooks_.now();
  const double dt = options_.fixedClock || frameStart_ < 0 ? kFixedFrameSeconds : now - frameStart_;
  frameStart_ = now;
  return dt;
}

void WindowLoop::restartClock() { frameStart_ = -1; }

void WindowLoop::setHeld(bool held) {
  if (!sound_) return;
  sound_->setHeld(held);
  // No frame runs while away to sync the sound, so the change is passed on here.
  if (Scene* scene = engine_.scene()) sound_->sync(*scene);
}

bool WindowLoop::pass() {
  if (options_.holdWhileAway && !input_.focused()) {
    // Holds the sound and calls the hook once per absence, not at every wait.
    if (!paused_) {
      paused_ = true;
      setHeld(true);
      if (hooks_.paused) hooks_.paused();
    }
    input_.pollWhileUnfocused(options_.unfocusedWaitMs);
    if (quitRequested()) return false;
    if (!input_.focused()) return true;
    // Back: the time away is not the game's.
    paused_ = false;
    setHeld(false);
    restartClock();
  }
  loop_.step();
  if (quitRequested()) return false;
  if (options_.fixedClock || options_.shortestFrame <= 0) return true;
  // If present restarted the clock, frameStart_ is -1 and spent is at least a second, so a
  // shortest frame of milliseconds adds no sleep.
  const double spent = hooks_.now() - frameStart_;
  if (spent < options_.shortestFrame && hooks_.sleep) hooks_.sleep(options_.shortestFrame - spent);
  return true;
}

bool WindowLoop::quitRequested() const { return input_.quitRequested() || engine_.quitRequested(); }

}  // namespace terminus::sdl
