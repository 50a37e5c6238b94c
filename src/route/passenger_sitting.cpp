/*
 * Turns the walker's name into the index of the figure to show; unknown names change nothing.
 */
#include "route/passenger_sitting.h"

#include "route/passenger_names.h"

namespace terminus {

void PassengerSitting::onVolumeEnter(Collider& other) {
  auto passenger = findPassenger(other.object().name());
  if (!passenger) return;
  object().setActive(false);
  other.object().setActive(false);
  passengers[passenger->seatedFigure]->setActive(true);
}

}  // namespace terminus
