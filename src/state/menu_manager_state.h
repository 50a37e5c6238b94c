#pragma once
// The bus menu's values, shared by every MenuManager and read by the bus level's scripts.
// They live for the whole run of the program and survive every scene load.
#include <cstdint>

namespace terminus {

struct MenuManagerState {
  /// The bus level being played, 1 to 20 (1-10 city, 11-20 off-road); 0: none chosen yet.
  static inline int32_t levelNumber = 0;
  /// The bus driven in bus levels, 0-based (0 to 5).
  static inline int32_t carSelected = 0;
  /// The bus on show in the showroom, 0-based; kept when the player leaves the menu.
  static inline int32_t temp = 0;
  /// On entering the menu: open the off-road level grid (back from an off-road level).
  static inline bool next = false;
  /// On entering the menu, when `next` is false: open the city level grid.
  static inline bool nextCity = false;
};

}  // namespace terminus
