#pragma once
// InputBridge: SDL's events into the engine, in step 2 of every frame.
//
//   keyboard   keys by their layout's meaning (the "5" of the main row is Num5; the number
//              pad is not mapped); auto-repeat is not a new press
//   mouse and touch   a button is pressed when the pointer goes down and up on it; the
//              press is queued through Engine::queueUiAction, so its handler runs in step 2
//              (the next frame's, for a click between frames)
//   gamepad    the left stick and the D-pad steer (Left/Right) and the D-pad's up and down
//              are Up/Down, the right trigger is Up (throttle), the left trigger Down
//              (brake, then reverse), A is Space (the handbrake): the same held keys the
//              player's vehicle input reads, so keyboard and pad work side by side
//   quitting   closing the window or pressing Escape ends the game after the frame in
//              progress (Escape still reaches the scripts in that frame)
//   F12        asks the window for a screenshot of the frame in progress
//
// Losing the window's focus lets go of every held key.
#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ui_layout.h"
#include "platform/handle.h"
#include "platform/input.h"

namespace terminus {
class Engine;
}

namespace terminus::sdl {

class InputBridge {
 public:
  explicit InputBridge(Engine& engine) : engine_(engine) {}
  InputBridge(const InputBridge&) = delete;
  InputBridge& operator=(const InputBridge&) = delete;
  ~InputBridge();

  /// Step 2: every pending SDL event.
  void poll();
  /// One event (poll() calls this; tests feed events directly).
  void handle(const SDL_Event& event);

  /// The UI the player sees now (the overlay's last draw) and how many framebuffer pixels
  /// one window unit is (above 1 on high-DPI screens). `sceneSerial` names the scene it
  /// belongs to: a press begun on another scene's button is dropped.
  void setUi(const std::vector<UiItem>* items, float pixelsPerUnitX, float pixelsPerUnitY, uint64_t sceneSerial);
  /// The button under the pointer, and the one it holds down (null when none).
  const Part* hoveredButton() const;
  const Part* heldButton() const;

  bool quitRequested() const { return quit_; }
  /// Whether F12 went down since the last call (each press asks once).
  bool takeScreenshotRequest() { return std::exchange(screenshotAsked_, false); }

 private:
  enum Source : uint8_t { kKeyboard = 1, kPadStick = 2, kPadButtons = 4, kPadTriggers = 8 };
  void hold(Key k, Source source, bool on);
  void releaseAll();
  const UiItem* itemAt(int windowX, int windowY) const;
  void stickAxis(int value, Key negative, Key positive, Source source);
  void trigger(int value, Key k, bool& pressed);

  Engine& engine_;
  std::unordered_map<int, uint8_t> holders_;  // key -> the sources holding it
  std::unordered_map<int32_t, SDL_GameController*> pads_;
  const std::vector<UiItem>* items_ = nullptr;
  float unitX_ = 1, unitY_ = 1;
  uint64_t uiSerial_ = 0;
  int pointerX_ = -1, pointerY_ = -1;
  Handle held_{};
  uint64_t heldSerial_ = 0;
  int stickX_ = 0;  // -1, 0, 1: the left stick's steering as keys
  bool throttle_ = false, brake_ = false;
  bool quit_ = false;
  bool screenshotAsked_ = false;
};

/// The engine's key for an SDL key code; nothing for keys the game does not use.
std::optional<Key> keyFromSdl(SDL_Keycode code);

}  // namespace terminus::sdl
