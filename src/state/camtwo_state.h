#pragma once
// The camera view switcher's values. They live for the whole run of the program.
#include <cstdint>

namespace terminus {

struct CamtwoState {
  /// The current camera view (0, 1 or 2 are views; anything else keeps the view).
  static inline int32_t a = 0;
};

}  // namespace terminus
