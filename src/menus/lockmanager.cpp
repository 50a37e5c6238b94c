/*
 * Hides locks from index 0 through the saved value: 2 hides three locks, and a value past the
 * array stops at its end.
 */
#include "menus/lockmanager.h"

#include "state/saved_keys.h"

namespace terminus {

void lockmanager::onBegin() {
  const int32_t open = prefs().get(keys::kUnlockStatus);
  if (open < 0) return;
  for (int k = 0; k <= open && k < locks.size(); ++k) locks[k]->setActive(false);
}

void lockmanager::carracing() { links().openRole("racingGame"); }
void lockmanager::carparking() { links().openRole("parkingGame"); }

}  // namespace terminus
