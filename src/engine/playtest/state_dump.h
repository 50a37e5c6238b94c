#pragma once
// State dump: the whole readable state of a running game as one JSON document, for the
// play-test runner's `dump`: the scene and clock, every object in scene order with its
// flags, transform and parts (enabled flag, fields, properties), the shared values, the
// saved keys, the sound settings, links opened, debug log lines and content faults.
#include <string>
#include <utility>
#include <vector>

#include "engine/playtest/property_access.h"

namespace terminus::playtest {

/// Every saved key and its value, sorted by key.
using StoreEntries = std::vector<std::pair<std::string, int32_t>>;

/// The state as pretty-printed JSON (two-space indent). Reads only.
std::string dumpState(const ReadContext& ctx, const StoreEntries& store);

}  // namespace terminus::playtest
