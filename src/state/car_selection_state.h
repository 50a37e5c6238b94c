#pragma once
// The colour picker's values. They live for the whole run of the program.
#include <cstdint>

namespace terminus {

struct CarSelectionState {
  /// The colour variant on show, an index into the picker's list.
  static inline int32_t c = 0;
};

}  // namespace terminus
