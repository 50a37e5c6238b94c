/*
 * Switches its target off again every frame, whatever turned it on.
 */
#include "world/rainfalse.h"

namespace terminus {

void rainfalse::onFrame() { RainOff->setActive(false); }

}  // namespace terminus
