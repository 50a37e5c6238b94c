#pragma once
// The jeep vehicle shop's values. They live for the whole run of the program.
#include <cstdint>

namespace terminus {

struct RotateBusState {
  /// The jeep-mode vehicle, 0-based: the entry of the level's jeep list that is driven.
  static inline int32_t selectedCar = 0;
};

}  // namespace terminus
