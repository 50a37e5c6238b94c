/*
 * Turns one object off at begin; registration marks the reference as required.
 */
#include "world/rainstopbylevels.h"

namespace terminus {

void rainstopbylevels::onBegin() { RainStopLevels->setActive(false); }

}  // namespace terminus
