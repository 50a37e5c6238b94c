/*
 * Advances the gate chain by one step, and leaves everything alone when the collider is not the
 * player's.
 */
#include "play/checkpoint.h"

#include <string>

namespace terminus {

void checkpoint::onVolumeEnter(Collider& other) {
  if (!other.object().compareTag("Player")) return;
  debugLog().write("Collision");
  Song->play();
  num->text = std::to_string(value);
  object().setActive(false);
  NextcheckPoint->setActive(true);
}

}  // namespace terminus
