/*
 * Each handler hides one object at once; wait() involves no delay.
 */
#include "menus/load2.h"

namespace terminus {

void load2::onBegin() { volumeofff->setActive(false); }

void load2::wait() { loading->setActive(false); }

}  // namespace terminus
