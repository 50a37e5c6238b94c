/*
 * Switches the master volume between 0 and 1, nothing between.
 */
#include "menus/volumeoff.h"

namespace terminus {

void volumeoff::volumeofF() { audio().setMasterVolume(0); }

void volumeoff::volumeon() { audio().setMasterVolume(1); }

}  // namespace terminus
