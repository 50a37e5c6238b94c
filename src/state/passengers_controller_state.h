#pragma once
// The route's values shared across bus levels. They live for the whole run of the program.

namespace terminus {

struct PassengersControllerState {
  /// Whether the level music starts again after a stop's announcement.
  static inline bool sound = true;
};

}  // namespace terminus
