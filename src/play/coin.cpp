/*
 * Reads the saved coin total, adds this coin's worth and writes it back before the coin hides.
 */
#include "play/coin.h"

#include "state/saved_keys.h"

namespace terminus {

void coin::onVolumeEnter(Collider& other) {
  if (!other.object().compareTag("Player")) return;
  debugLog().write("Collision");
  prefs().set(keys::kTotalCoins, prefs().get(keys::kTotalCoins) + kValue);
  song->play();
  object().setActive(false);
}

}  // namespace terminus
