/*
 * Plays a recorded run in a window. One pass() turns the window's events into pace commands, steps
 * the engine through as many recorded frames as the pace hands out, presents once, then sleeps off
 * what is left of the shown frame. ReplayControls keeps the quit and focus flags between calls,
 * and pass() reads them straight after polling, so a key pressed now already counts for the frames
 * played in the same pass.
 */
#include "backends/sdl/replay_loop.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/replay/recorder.h"
#include "engine/sound_kit.h"

namespace terminus::sdl {

using Command = replay::ReplayPace::Command;

ReplayControls::~ReplayControls() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

// With a wait, the blocking call takes the first event and the loop drains the rest; a timeout
// means nothing was queued, so it returns at once.
void ReplayControls::poll(replay::ReplayPace& pace, int waitMs) {
  SDL_Event e;
  if (waitMs > 0) {
    if (!SDL_WaitEventTimeout(&e, waitMs)) return;
    handle(e, pace);
  }
  while (SDL_PollEvent(&e)) handle(e, pace);
}

void ReplayControls::handle(const SDL_Event& e, replay::ReplayPace& pace) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING: quit_ = true; break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode k = e.key.keysym.sym;
      // Holding Right steps on; the other keys act once a press.
      if (k == SDLK_RIGHT || k == SDLK_PERIOD) pace.apply(Command::Step);
      // Stepping is handled before this test so that a held key repeats it; moving the test up
      // would make a held key step once.
      if (e.key.repeat) break;
      if (k == SDLK_SPACE || k == SDLK_p) pace.apply(Command::Pause);
      else if (k == SDLK_UP || k == SDLK_PLUS || k == SDLK_EQUALS || k == SDLK_KP_PLUS) pace.apply(Command::Faster);
      else if (k == SDLK_DOWN || k == SDLK_MINUS || k == SDLK_KP_MINUS) pace.apply(Command::Slower);
      else if (k == SDLK_1) pace.apply(Command::Speed1);
      else if (k == SDLK_2) pace.apply(Command::Speed2);
      else if (k == SDLK_4) pace.apply(Command::Speed4);
      else if (k == SDLK_ESCAPE) quit_ = true;
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, while the removal event carries an instance id, so the pad
      // is stored under its instance id.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: pace.apply(Command::Pause); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pace.apply(Command::Step); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: pace.apply(Command::Faster); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pace.apply(Command::Slower); break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_START: quit_ = true; break;
        default: break;
      }
      break;
    default: break;
  }
}

ReplayLoop::ReplayLoop(Engine& engine, replay::Player& player, uint64_t total, ReplayControls& controls,
                       SoundKit* sound, ReplayLoopHooks hooks, ReplayLoopOptions options)
    : engine_(engine),
      player_(player),
      total_(total),
      controls_(controls),
      sound_(sound),
      hooks_(std::move(hooks)),
      options_(options),
      frames_(engine, FrameLoopHooks{.frameSeconds = [this] { return player_.nextSeconds(); }}) {}

std::string ReplayLoop::line() const { return pace_.line(player_.played(), total_); }

void ReplayLoop::setHeld(bool held) {
  if (!sound_) return;
  sound_->setHeld(held);
  // Synced at once because pass() steps no frames while the window is away.
  if (Scene* scene = engine_.scene()) sound_->sync(*scene);
}

bool ReplayLoop::pass() {
  // `away_` is still the last pass's state, so the pass that first sees the focus go does not
  // wait.
  controls_.poll(pace_, away_ ? options_.unfocusedWaitMs : 0);
  if (controls_.quitRequested()) return false;
  if (!controls_.focused()) {
    if (!away_) {
      away_ = true;
      setHeld(true);
      if (hooks_.paused) hooks_.paused();
    }
    return true;
  }
  if (away_) {
    away_ = false;
    setHeld(false);
  }
  const double began = hooks_.now ? hooks_.now() : 0;
  double played = 0;  // recorded seconds played in this shown frame
  for (int n = pace_.take(); n > 0 && !player_.done(); --n) {
    // Read before the step, while the player still stands at the frame about to be played.
    played += player_.nextSeconds();
    frames_.step();
  }
  if (hooks_.present) hooks_.present(line());
  if (player_.done() && !ended_) {
    ended_ = true;
    if (hooks_.ended) hooks_.ended();
  }
  if (options_.fixedClock || !hooks_.now || !hooks_.sleep) return true;
  // A shown frame lasts what its recorded frames did, shared by the speed.
  const double last = std::max(played / pace_.speed(), options_.shortestFrame);
  const double spent = hooks_.now() - began;
  if (spent < last) hooks_.sleep(last - spent);
  return true;
}

}  // namespace terminus::sdl
