/*
 * Copies the clock's text and counts the passengers on the object tagged "Player", once each time
 * the complete panel comes up.
 */
#include "route/level_results.h"

#include <string>

#include "platform/ui_text.h"
#include "route/passengers_controller.h"

namespace terminus {

void LevelResults::onAfterFrame() {
  if (!completePanel || !completePanel->activeInHierarchy()) {
    written_ = false;
    return;
  }
  if (written_) return;
  written_ = true;
  if (timeLeft && clock) timeLeft->text = fillIn(N_("Time left %s"), {clock->text});
  int count = 0;
  // With no such bus or no route controller on it the count stays 0; empty entries add nothing.
  if (ObjectRef bus = findWithTag("Player"))
    if (const auto* route = bus->tryPart<PassengersController>())
      for (int i = 0; i < route->passengers.size(); ++i) count += bool(route->passengers[i]);
  if (carried) carried->text = fillIn(N_("Passengers carried %s"), {std::to_string(count)});
}

}  // namespace terminus
