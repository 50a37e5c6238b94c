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
//              player's vehicle input reads, so keyboard and pad work side by side. In the
//              menus (engine/ui_focus.h) the D-pad moves the focus and A presses; B and
//              Start are Escape there (back, or the level's pause)
//   menus      every key pressed also reaches the menus as pressed, before the bindings
//              (Input::menuKeyDown)
//   key map    the player's bindings (engine/settings.h, KeyMap) turn the keys pressed into
//              the keys the scripts read; while the settings screen waits for a key, the
//              next one pressed is bound instead and reaches no script
//   touch      on-screen pedals and steering (touch_controls.h), shown once a finger has
//              touched the screen (or from the start with --touch) while a vehicle is
//              driven: each finger holds the key of the zone it is on
//   quitting   closing the window ends the game after the frame in progress; Escape is
//              asked for once per press, and still reaches the scripts in its frame
//   a question while the window asks one (back to the title?), keys and pad buttons answer
//              it and reach nothing else: Return, Space, Y or A say yes, Escape, N,
//              Backspace, B or Start no
//   F12        asks the window for a screenshot of the frame in progress
//
// Losing the window's focus lets go of every held key and marks the bridge unfocused
// until the focus comes back (the window then runs no frames). Each change is told to the
// focus listener (a recording keeps it).
#include <array>
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backends/sdl/touch_controls.h"
#include "engine/settings.h"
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
  /// While unfocused: waits up to `timeoutMs` for an event, then handles what is pending,
  /// stopping right after the focus comes back (the rest is for the next frame's step 2).
  void pollWhileUnfocused(int timeoutMs);
  /// One event (poll() calls this; tests feed events directly).
  void handle(const SDL_Event& event);

  /// The player's key bindings; the default maps every key to itself.
  void setKeyMap(const KeyMap& map) { keyMap_ = map; }
  /// The settings a key is bound into while they wait for one (null: none).
  void setSettings(Settings* settings) { settings_ = settings; }
  bool focused() const { return focused_; }
  /// Called when the focus goes (false) or comes back (true), as the event is handled.
  void setFocusListener(std::function<void(bool)> listener) { focusListener_ = std::move(listener); }

  /// Touch controls: shown from the start (--touch) or once a finger was seen, while
  /// `driving` (a vehicle is the player's), on a framebuffer of this many pixels.
  void setTouch(bool always, bool driving, int pixelWidth, int pixelHeight);
  bool touchShown() const { return touchShown_; }
  /// Where the zones are drawn this frame, framebuffer pixels (at the interface size; setTouch
  /// puts them at 100 %).
  void setTouchPlaces(const std::array<UiBox, 4>& places) {
    for (size_t i = 0; i < places.size(); ++i) touchPlaces_[i] = places[i].rect;
  }
  /// The zones held by a finger now, by index into kTouchZones.
  bool touchHeld(size_t zone) const;

  /// The UI the player sees now (the overlay's last draw) and how many framebuffer pixels
  /// one window unit is (above 1 on high-DPI screens). `sceneSerial` names the scene it
  /// belongs to: a press begun on another scene's button is dropped.
  void setUi(const std::vector<UiItem>* items, float pixelsPerUnitX, float pixelsPerUnitY, uint64_t sceneSerial);
  /// The button under the pointer, and the one it holds down (null when none).
  const Part* hoveredButton() const;
  const Part* heldButton() const;

  bool quitRequested() const { return quit_; }
  /// The window asks the player a yes-or-no question (null: none); the answer, once given.
  void setAsking(bool asking) {
    asking_ = asking;
    answer_.reset();
  }
  std::optional<bool> takeAnswer() { return std::exchange(answer_, std::nullopt); }
  /// Whether Escape went down since the last call (each press asks once).
  bool takeEscape() { return std::exchange(escapeAsked_, false); }
  /// Whether any key, button or tap went down since the last call (the attract demo ends).
  bool takeAnyPress() { return std::exchange(anyPress_, false); }
  /// Whether F12 went down since the last call (each press asks once).
  bool takeScreenshotRequest() { return std::exchange(screenshotAsked_, false); }

 private:
  enum Source : uint8_t { kKeyboard = 1, kPadStick = 2, kPadButtons = 4, kPadTriggers = 8, kTouch = 16 };
  void hold(Key k, Source source, bool on);
  void releaseAll();
  const UiItem* itemAt(int windowX, int windowY) const;
  void stickAxis(int value, Key negative, Key positive, Source source);
  void trigger(int value, Key k, bool& pressed);
  void key(const SDL_KeyboardEvent& e);
  void finger(const SDL_TouchFingerEvent& e);
  /// The touch zone under a framebuffer point, or -1.
  int zoneAt(float x, float y) const;
  /// Holds exactly the zones some finger is on.
  void refreshTouchKeys();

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
  KeyMap keyMap_;
  Settings* settings_ = nullptr;
  std::unordered_map<int, Key> keyboardHeld_;  // SDL key code -> the game key its press holds
  std::unordered_map<int64_t, int> fingers_;    // finger id -> the touch zone it is on, or -1
  std::array<UiRect, 4> touchPlaces_{};  // kTouchZones' order
  float pixelsWide_ = 0, pixelsHigh_ = 0;        // the framebuffer, for fingers' 0-1 places
  bool touchAlways_ = false, touchSeen_ = false, touchShown_ = false;
  bool focused_ = true;
  bool quit_ = false;
  bool escapeAsked_ = false;
  bool anyPress_ = false;
  bool screenshotAsked_ = false;
  bool asking_ = false;
  std::optional<bool> answer_;
  std::function<void(bool)> focusListener_;
};

/// The engine's key for an SDL key code; nothing for keys the game does not use.
std::optional<Key> keyFromSdl(SDL_Keycode code);

}  // namespace terminus::sdl
