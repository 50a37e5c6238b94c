#pragma once
// GuideMarker: a place the player is guided to, beyond anything the game's scripts do. The
// windowed game points an on-screen arrow at the active, enabled marker with the lowest
// `order` (the nearest to the player among equals) and names it; while the player's vehicle
// is held near a marker its `arrival` text shows, and for a few seconds after the vehicle
// drives on, its `departure` text. Scripts never read markers: hiding a passed stop or
// showing the next checkpoint moves the guidance on by itself.
#include <string>

#include "platform/part.h"

namespace terminus {

class GuideMarker : public Part {
 public:
  int32_t order = 0;      ///< lower comes first (a route's stops in driving order)
  std::string label;      ///< what the arrow names: "Harbour Street", "Checkpoint 3"
  std::string arrival;    ///< while the player is held here: "Passengers are boarding"
  std::string departure;  ///< for a few seconds after the player drives on: "Doors closed"
};

}  // namespace terminus
