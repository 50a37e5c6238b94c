#pragma once
// The on-screen controls for small touch screens: steering on the left, brake and
// throttle pedals on the right, each holding the key the player's vehicle reads, in the
// UI's reference canvas (engine/ui_layout.h), clear of the corners where scenes put their
// own buttons.
#include <array>

#include "engine/ui_layout.h"
#include "platform/input.h"

namespace terminus::sdl {

struct TouchZone {
  Key key;           ///< held while a finger is on the zone
  UiRect place;      ///< reference pixels
  const char* text;  ///< drawn on it
};

inline constexpr std::array<TouchZone, 4> kTouchZones{{
    {Key::Left, {40, 500, 170, 170}, "<"},
    {Key::Right, {230, 500, 170, 170}, ">"},
    {Key::Down, {900, 520, 150, 150}, "BRAKE"},
    {Key::Up, {1070, 470, 170, 200}, "GAS"},
}};

}  // namespace terminus::sdl
