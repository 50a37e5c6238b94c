// Registration of the bus route's scripts: the route controller and the seat triggers.
#include "engine/registry.h"
#include "route/drop_passengers.h"
#include "route/passenger_sitting.h"
#include "route/passengers_controller.h"

namespace terminus {

void registerRouteScripts(Registry& r) {
  using PC = PassengersController;
  r.add<PC>("PassengersController")
      .field("mainCamera", &PC::mainCamera)
      .field("otherCamera", &PC::otherCamera)
      .field("gameplayPanel", &PC::gameplayPanel)
      .field("completePanel", &PC::completePanel)
      .field("final_15", &PC::final_15)
      .field("drop_15", &PC::drop_15)
      .field("pathManager", &PC::pathManager)
      .field("pathManagerPassengers", &PC::pathManagerPassengers)
      .field("loadpenal", &PC::loadpenal)
      .field("doorFront", &PC::doorFront)
      .field("doorBack", &PC::doorBack)
      .field("bus", &PC::bus)
      .field("sittingCubes", &PC::sittingCubes)
      .field("trafficVehicles", &PC::trafficVehicles)
      .field("doorOpenSound", &PC::doorOpenSound)
      .field("thanxSound", &PC::thanxSound)
      .field("gameplaySound", &PC::gameplaySound)
      .field("stationNames", &PC::stationNames)
      .field("counter", &PC::counter)
      .field("rotateCamera", &PC::rotateCamera)
      .field("passengers", &PC::passengers)
      .field("passengersPath", &PC::passengersPath)
      .method("StartInitial", &PC::StartInitial);
  r.add<PassengerSitting>("PassengerSitting").field("passengers", &PassengerSitting::passengers);
  r.add<DropPassengers>("DropPassengers");
}

}  // namespace terminus
