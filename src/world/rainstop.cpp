/*
 * Flips the target's own active flag whenever a player collider enters.
 */
#include "world/rainstop.h"

namespace terminus {

void rainstop::onVolumeEnter(Collider& other) {
  if (other.object().tag() != "Player") return;
  rainstopp->setActive(!rainstopp->activeSelf());
}

}  // namespace terminus
