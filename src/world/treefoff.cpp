/*
 * Deactivates one object at begin, through a reference that registration requires.
 */
#include "world/treefoff.h"

namespace terminus {

void treefoff::onBegin() { offtrees->setActive(false); }

}  // namespace terminus
