// Registration of the bus route's scripts: the route controller and the seat triggers,
// with what each needs of its scene. One line per field.
#include "route/registration.h"

#include "platform/anim_controller.h"
#include "platform/path_mover.h"
#include "platform/registry.h"
#include "platform/waypoint_path.h"
#include "route/drop_passengers.h"
#include "route/level_results.h"
#include "route/passenger_names.h"
#include "route/passenger_plan.h"
#include "route/passenger_sitting.h"
#include "route/passengers_controller.h"

namespace terminus {

namespace {
// The most passengers a level has, each walking on the passenger path of its own index.
constexpr int kMostPassengers = 9;
constexpr int kSeatTriggers = 9;
// Taken from the name table, so a new row there raises the minimum checked below. This holds while
// the seatedFigure values run from 0 to the row count less one.
constexpr int kSeatedFigures = int(std::size(kPassengerNames));
}  // namespace

void route::registerAll(Registry& r) {
  using PC = PassengersController;
  using rules::atLeast;
  using rules::required;
  // The two path managers carry no required rule because set-up finds them by tag; the needsTagged
  // entries state that demand instead, down to the number of children and the WaypointPath on
  // each. trafficVehicles has no minimum, so a level may have no traffic, but its entries must
  // carry a PathMover. counter, rotateCamera, passengers and passengersPath are run-time values
  // and so have no rule. StartInitial is registered by name because a delayed call reaches it that
  // way.
  r.add<PC>("PassengersController")
      .field("mainCamera", &PC::mainCamera, required)
      .field("otherCamera", &PC::otherCamera, required, rules::carries<AnimController>())
      .field("gameplayPanel", &PC::gameplayPanel, required)
      .field("completePanel", &PC::completePanel, required)
      .field("final_15", &PC::final_15, required)
      .field("drop_15", &PC::drop_15, required)
      .field("pathManager", &PC::pathManager)
      .field("pathManagerPassengers", &PC::pathManagerPassengers)
      .field("loadpenal", &PC::loadpenal, required)
      .field("doorFront", &PC::doorFront, required)
      .field("doorBack", &PC::doorBack, required)
      .field("bus", &PC::bus, required)
      .field("sittingCubes", &PC::sittingCubes, atLeast(kSeatTriggers), rules::carries<PassengerSitting>())
      .field("trafficVehicles", &PC::trafficVehicles, rules::carries<PathMover>())
      .field("doorOpenSound", &PC::doorOpenSound, required)
      .field("thanxSound", &PC::thanxSound, required)
      .field("gameplaySound", &PC::gameplaySound, required)
      .field("stationNames", &PC::stationNames, atLeast(plan::kStationCount))
      .field("counter", &PC::counter)
      .field("rotateCamera", &PC::rotateCamera)
      .field("passengers", &PC::passengers)
      .field("passengersPath", &PC::passengersPath)
      .method("StartInitial", &PC::StartInitial)
      .needsTagged("PathManager", rules::children(2), rules::eachChildCarries<WaypointPath>())
      .needsTagged("PathManagerPassengers", rules::children(kMostPassengers), rules::eachChildCarries<WaypointPath>())
      .needsTagged("CamPos_1")
      .needsTagged("CamPos_2");
  // Each walker's seatedFigure indexes this list: "Civilian_Male01" has 16, so 17 entries are
  // needed.
  r.add<PassengerSitting>("PassengerSitting")
      .field("passengers", &PassengerSitting::passengers, atLeast(kSeatedFigures));
  // It has no fields: it works from its own object and the collider that enters.
  r.add<DropPassengers>("DropPassengers");
  // The script tests each of these references before using it, so the rules here are stricter than
  // the code that runs.
  r.add<LevelResults>("LevelResults")
      .field("completePanel", &LevelResults::completePanel, required)
      .field("clock", &LevelResults::clock, required)
      .field("timeLeft", &LevelResults::timeLeft, required)
      .field("carried", &LevelResults::carried, required);
}

}  // namespace terminus
