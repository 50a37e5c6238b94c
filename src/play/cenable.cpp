/*
 * Turns the current level number into saved unlock keys. The branches exclude each other, so level
 * 1 stops at 2, while the image test sees the raised number.
 */
#include "play/cenable.h"

#include "state/level_selection_state.h"
#include "state/saved_keys.h"

namespace terminus {

void Cenable::onBegin() {
  int32_t& level = LevelSelectionState::levelnumber;
  if (level == 1) {
    prefs().set(keys::kL2, 1);
    level += 1;
  } else if (level == 2) {
    prefs().set(keys::kL3, 1);
    level += 1;
  } else if (level >= 3 && level <= 11) {
    prefs().set(keys::kUnlockStatus, level);
  }
  if (level == 3 || level == 6 || level == 9 || level == 11) img->setActive(true);
}

}  // namespace terminus
