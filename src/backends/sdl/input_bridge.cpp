/*
 * Turns SDL events into key presses and releases of the engine, menu presses, queued button
 * presses and one-shot flags the window collects. Both poll functions pass each event to `handle`,
 * which sends keyboard, finger, stick and trigger input to a helper of its own. Those helpers end
 * in `hold`, which records per key the sources holding it, so several devices can share one key.
 * `setTouch` and `setUi` supply the zones and buttons that pointer positions are tested against,
 * so they have to be current before events are handled.
 */
#include "backends/sdl/input_bridge.h"

#include "engine/engine.h"
#include "platform/ui_button.h"

namespace terminus::sdl {

namespace {

// Stick and trigger thresholds (of 32767): a wide gap between pressing and letting go,
// so a resting thumb does not flicker the key.
constexpr int kStickOn = 16000, kStickOff = 9800;
constexpr int kTriggerOn = 11000, kTriggerOff = 6500;

struct KeyEntry {
  SDL_Keycode code;
  Key key;
};
constexpr KeyEntry kNamedKeys[] = {
    {SDLK_SPACE, Key::Space},       {SDLK_RETURN, Key::Return},         {SDLK_KP_ENTER, Key::Return},
    {SDLK_ESCAPE, Key::Escape},     {SDLK_TAB, Key::Tab},               {SDLK_BACKSPACE, Key::Backspace},
    {SDLK_LEFT, Key::Left},         {SDLK_RIGHT, Key::Right},           {SDLK_UP, Key::Up},
    {SDLK_DOWN, Key::Down},         {SDLK_LSHIFT, Key::LeftShift},      {SDLK_RSHIFT, Key::RightShift},
    {SDLK_LCTRL, Key::LeftControl}, {SDLK_RCTRL, Key::RightControl},    {SDLK_AC_BACK, Key::Escape},
};

struct PadEntry {
  SDL_GameControllerButton button;
  Key key;
};
// The D-pad shares its keys with the stick and the triggers but holds them under another source
// bit, so letting go of one does not release what the other still holds.
constexpr PadEntry kPadButtonKeys[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
    {SDL_CONTROLLER_BUTTON_A, Key::Space},
};

}  // namespace

// The letter and digit ranges rely on `Key` numbering A to Z and Num0 to Num9 without gaps:
// `SDLK_c` is 2 past `SDLK_a`, so it gives `Key::A` + 2.
std::optional<Key> keyFromSdl(SDL_Keycode code) {
  // SDL's key codes for letters and the main row's digits are their ASCII characters, as
  // are ours.
  if (code >= SDLK_a && code <= SDLK_z) return Key(int(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return Key(int(Key::Num0) + (code - SDLK_0));
  for (const KeyEntry& e : kNamedKeys)
    if (e.code == code) return e.key;
  return std::nullopt;
}

InputBridge::~InputBridge() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void InputBridge::poll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

// Returns without handling anything when the wait times out. The loop tests `focused_` before it
// polls, so the event after the regained focus stays in SDL's queue.
void InputBridge::pollWhileUnfocused(int timeoutMs) {
  SDL_Event e;
  if (!SDL_WaitEventTimeout(&e, timeoutMs)) return;
  handle(e);
  while (!focused_ && SDL_PollEvent(&e)) handle(e);
}

void InputBridge::setTouch(bool always, bool driving, int pixelWidth, int pixelHeight) {
  touchAlways_ = always;
  pixelsWide_ = float(pixelWidth);
  pixelsHigh_ = float(pixelHeight);
  const UiCanvas canvas = UiCanvas::fit(pixelWidth, pixelHeight);
  // Refreshed on every call, ahead of the early return below, so a resized framebuffer moves the
  // zones even when their visibility stays the same.
  for (size_t i = 0; i < kTouchZones.size(); ++i) touchPlaces_[i] = canvas.place(kTouchZones[i].place);
  const bool shown = driving && (touchAlways_ || touchSeen_);
  if (shown == touchShown_) return;
  touchShown_ = shown;
  if (!shown) {
    // Cleared first, so that the refresh finds no zone held and lets go of every touch key;
    // otherwise a pedal hidden under a finger would stay pressed.
    fingers_.clear();
    refreshTouchKeys();
  }
}

bool InputBridge::touchHeld(size_t zone) const {
  for (auto& [id, z] : fingers_)
    if (z == int(zone)) return true;
  return false;
}

// Where zones overlap, the first in `kTouchZones` order wins.
int InputBridge::zoneAt(float x, float y) const {
  for (size_t i = 0; i < kTouchZones.size(); ++i)
    if (touchPlaces_[i].contains(x, y)) return int(i);
  return -1;
}

void InputBridge::refreshTouchKeys() {
  for (size_t i = 0; i < kTouchZones.size(); ++i) hold(kTouchZones[i].key, kTouch, touchHeld(i));
}

void InputBridge::finger(const SDL_TouchFingerEvent& e) {
  if (e.type == SDL_FINGERDOWN) {
    anyPress_ = true;
    // The first touch shows the controls from the next frame on; it drives nothing itself.
    if (!touchSeen_) {
      touchSeen_ = true;
      return;
    }
  }
  if (!touchShown_) return;
  // A finger that slides off every zone keeps its entry with -1, which matches no zone, so its key
  // is let go; sliding back onto a zone holds that one's key.
  if (e.type == SDL_FINGERUP) fingers_.erase(e.fingerId);
  else fingers_[e.fingerId] = zoneAt(e.x * pixelsWide_, e.y * pixelsHigh_);
  refreshTouchKeys();
}

void InputBridge::key(const SDL_KeyboardEvent& e) {
  if (e.repeat) return;
  const bool down = e.type == SDL_KEYDOWN;
  if (down) {
    anyPress_ = true;
    if (e.keysym.sym == SDLK_F12) screenshotAsked_ = true;
  }
  auto physical = keyFromSdl(e.keysym.sym);
  // A question of the window's takes the keys that answer it, and every other press.
  if (down && asking_) {
    // A key outside both lists leaves `answer_` unset and is still swallowed. Releases are not
    // caught here, so a key held since before the question can still be let go.
    if (physical == Key::Return || physical == Key::Space || physical == Key::Y) answer_ = true;
    if (physical == Key::Escape || physical == Key::N || physical == Key::Backspace) answer_ = false;
    return;
  }
  // The settings screen waiting for a binding takes the next key for itself.
  if (down && physical && settings_ && settings_->awaitingKey()) {
    settings_->takeKey(*physical);
    return;
  }
  if (down && e.keysym.sym == SDLK_ESCAPE) escapeAsked_ = true;
  if (!down) {
    // Let go of what this key's press held, whatever the bindings say now.
    auto it = keyboardHeld_.find(e.keysym.sym);
    // No entry means the press held no game key: it answered a question, was taken as a binding,
    // had no translation, or was dropped by `releaseAll`.
    if (it == keyboardHeld_.end()) return;
    Key held = it->second;
    keyboardHeld_.erase(it);
    // Two codes can hold one game key. With both Return keys down, letting go of one leaves the
    // other's entry, and the key stays held.
    for (auto& [code, k] : keyboardHeld_)
      if (k == held) return;  // another physical key still holds it
    hold(held, kKeyboard, false);
    return;
  }
  if (!physical) return;
  engine_.input().pressForMenus(*physical);
  auto game = keyMap_.translate(*physical);
  if (!game) return;
  keyboardHeld_[e.keysym.sym] = *game;
  hold(*game, kKeyboard, true);
}

// Only the change between no holder and some holder reaches the engine. With Up held by keyboard
// (1) and D-pad (4) the mask is 5; letting go of the keyboard leaves 4 and sends nothing, and
// letting go of the D-pad gives 0 and sends the release. `source` may combine several bits.
void InputBridge::hold(Key k, Source source, bool on) {
  uint8_t& holders = holders_[int(k)];
  uint8_t before = holders;
  holders = on ? uint8_t(holders | source) : uint8_t(holders & ~source);
  if (!before && holders) engine_.input().press(k);
  if (before && !holders) engine_.input().release(k);
}

void InputBridge::releaseAll() {
  for (auto& [key, holders] : holders_)
    if (holders) engine_.input().release(Key(key));
  holders_.clear();
  keyboardHeld_.clear();
  fingers_.clear();
  // The stick and trigger states must be reset along with the holders: a stick still pushed over
  // would otherwise look unchanged at its next event and not press its key again.
  stickX_ = 0;
  throttle_ = brake_ = false;
  held_ = {};
}

// Between the thresholds the last direction stands: 12000 keeps Right held after 17000, but
// presses nothing when coming from rest.
void InputBridge::stickAxis(int value, Key negative, Key positive, Source source) {
  int was = stickX_;
  int now = was;
  if (value <= -kStickOn) now = -1;
  else if (value >= kStickOn) now = 1;
  else if (value > -kStickOff && value < kStickOff) now = 0;
  if (now == was) return;
  stickX_ = now;
  hold(negative, source, now < 0);
  hold(positive, source, now > 0);
}

// The threshold depends on the present state: a value of 8000 keeps a pressed trigger pressed
// (above 6500) and leaves a released one released (below 11000).
void InputBridge::trigger(int value, Key k, bool& pressed) {
  bool now = pressed ? value > kTriggerOff : value >= kTriggerOn;
  if (now == pressed) return;
  pressed = now;
  hold(k, kPadTriggers, now);
}

void InputBridge::setUi(const std::vector<UiItem>* items, float pixelsPerUnitX, float pixelsPerUnitY,
                        uint64_t sceneSerial) {
  // Only the pointer is kept, so the vector and the parts it names must stay alive until the next
  // `setUi`.
  items_ = items;
  unitX_ = pixelsPerUnitX;
  unitY_ = pixelsPerUnitY;
  uiSerial_ = sceneSerial;
}

const UiItem* InputBridge::itemAt(int windowX, int windowY) const {
  if (!items_ || windowX < 0 || windowY < 0) return nullptr;
  // Tests the middle of the window unit: at 2 framebuffer pixels per unit, window x 10 becomes 21.
  return buttonAt(*items_, (float(windowX) + 0.5f) * unitX_, (float(windowY) + 0.5f) * unitY_);
}

const Part* InputBridge::hoveredButton() const {
  const UiItem* item = itemAt(pointerX_, pointerY_);
  return item ? item->part : nullptr;
}

// Looks the handle up in the current items instead of keeping a `Part` pointer from the press, so
// a button that has since gone gives null.
const Part* InputBridge::heldButton() const {
  if (!held_.valid() || heldSerial_ != uiSerial_ || !items_) return nullptr;
  for (const UiItem& item : *items_)
    if (item.kind == UiItem::Kind::Button && item.part->handle() == held_) return item.part;
  return nullptr;
}

void InputBridge::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      quit_ = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      key(e.key);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys are let go before the listener hears of the change. The exchange keeps a repeated
        // focus event from being reported twice.
        releaseAll();
        if (std::exchange(focused_, false) && focusListener_) focusListener_(false);
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !std::exchange(focused_, true) && focusListener_)
        focusListener_(true);
      // Negative coordinates make `itemAt` return null, so nothing stays hovered once the pointer
      // has left.
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) pointerX_ = pointerY_ = -1;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      finger(e.tfinger);
      break;
    case SDL_MOUSEMOTION:
      pointerX_ = e.motion.x;
      pointerY_ = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      anyPress_ = true;
      if (asking_) break;  // the question is answered by keys
      // A finger on a pedal is not also a click on whatever UI lies under it.
      if (e.button.which == SDL_TOUCH_MOUSEID && touchShown_ &&
          zoneAt((float(e.button.x) + 0.5f) * unitX_, (float(e.button.y) + 0.5f) * unitY_) >= 0)
        break;
      pointerX_ = e.button.x;
      pointerY_ = e.button.y;
      if (const UiItem* item = itemAt(e.button.x, e.button.y)) {
        held_ = item->part->handle();
        heldSerial_ = uiSerial_;
      } else {
        held_ = {};
      }
      break;
    case SDL_MOUSEBUTTONUP: {
      if (e.button.button != SDL_BUTTON_LEFT) break;
      const UiItem* item = itemAt(e.button.x, e.button.y);
      Handle pressed = held_;
      // Cleared before the checks, so a release that presses nothing still ends the hold.
      held_ = {};
      if (!item || !pressed.valid() || heldSerial_ != uiSerial_ || item->part->handle() != pressed) break;
      if (!static_cast<const UiButton*>(item->part)->interactable) break;
      // By handle: the press runs later in step 2 and must find the button, or nothing.
      engine_.queueButtonPress(pressed);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        // `which` is a device index in the added event but an instance id in the removed one, so
        // pads are stored by instance id. Opening a pad that is already open only raises SDL's
        // reference count, and the extra close drops it again.
        int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.count(id)) SDL_GameControllerClose(pad);
        else pads_[id] = pad;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      // Whatever the pad held is let go; the keyboard's keys stay.
      for (auto& [key, holders] : holders_)
        if (holders & (kPadStick | kPadButtons | kPadTriggers)) hold(Key(key), Source(kPadStick | kPadButtons | kPadTriggers), false);
      // All pads share one stick and trigger state and the same source bits, so removing one lets
      // go of what the others held too; after this reset their next axis event can press again.
      stickX_ = 0;
      throttle_ = brake_ = false;
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickAxis(e.caxis.value, Key::Left, Key::Right, kPadStick);
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) trigger(e.caxis.value, Key::Up, throttle_);
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) trigger(e.caxis.value, Key::Down, brake_);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        anyPress_ = true;
        const uint8_t b = e.cbutton.button;
        const bool no = b == SDL_CONTROLLER_BUTTON_B || b == SDL_CONTROLLER_BUTTON_START;
        if (asking_) {
          if (b == SDL_CONTROLLER_BUTTON_A) answer_ = true;
          if (no) answer_ = false;
          break;
        }
        // B and Start reach only the menus: neither is in `kPadButtonKeys`, so they hold no game
        // key.
        if (no) engine_.input().pressForMenus(Key::Escape);
      }
      for (const PadEntry& p : kPadButtonKeys)
        if (p.button == e.cbutton.button) hold(p.key, kPadButtons, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    default:
      break;
  }
}

}  // namespace terminus::sdl
