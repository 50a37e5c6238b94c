/*
 * Looks up the entering object's name and lets the table's flag decide on hiding.
 */
#include "route/drop_passengers.h"

#include "route/passenger_names.h"

namespace terminus {

void DropPassengers::onVolumeEnter(Collider& other) {
  auto passenger = findPassenger(other.object().name());
  if (passenger && passenger->leavesThroughDropTriggers) object().setActive(false);
}

}  // namespace terminus
