#pragma once
// The jeep level selection's values. They live for the whole run of the program.
#include <cstdint>

namespace terminus {

struct LevelSelectionState {
  /// The jeep level being played, 1-based.
  static inline int32_t levelnumber = 0;
};

}  // namespace terminus
