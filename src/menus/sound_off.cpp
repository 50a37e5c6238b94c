/*
 * Pauses audio when its object is shown, resumes when hidden.
 */
#include "menus/sound_off.h"

namespace terminus {

void SoundOff::onShown() { audio().setPaused(true); }

void SoundOff::onHidden() { audio().setPaused(false); }

}  // namespace terminus
