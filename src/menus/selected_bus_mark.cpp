/*
 * Each frame, compares the shared `temp` and `carSelected` and switches the mark to match.
 */
#include "menus/selected_bus_mark.h"

namespace terminus {

void SelectedBusMark::onAfterFrame() {
  const bool shown = temp == carSelected;
  // Calls `setActive` only when the state changes.
  if (mark && mark->activeSelf() != shown) mark->setActive(shown);
}

}  // namespace terminus
