/*
 * Turns its target off at begin; no code here turns it on again.
 */
#include "world/textfalse.h"

namespace terminus {

void textfalse::onBegin() { TextFalse->setActive(false); }

}  // namespace terminus
