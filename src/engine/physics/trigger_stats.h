#pragma once
// Counts of trigger events, as the trigger system found them (before delivery: an event
// skipped because its receiver went inactive still counts).
#include <cstdint>

namespace terminus {

struct TriggerStats {
  uint64_t enters = 0;
  uint64_t stays = 0;
  uint64_t exits = 0;
  uint64_t steps = 0;
  uint64_t candidatePairs = 0;  ///< broadphase pairs tested exactly, summed over steps
};

}  // namespace terminus
