/*
 * Runs the stops of a bus level. onBegin prepares traffic, paths and walkers on timers, and
 * onVolumeEnter then picks a coroutine by the tag of the stop the bus enters. A boarding stop
 * sends walkers that were placed earlier; Pickup and Pick_2 also place the group for the next
 * stop, so the stops build on each other in that order. Drop stops bring passengers out by index.
 * The coroutines share `counter`, the passenger arrays and the clip on thanxSound, and the level
 * ends in LevelComplete.
 */
#include "route/passengers_controller.h"

#include "platform/rigid_body.h"
#include "state/saved_keys.h"

namespace terminus {

// -- set-up ----------------------------------------------------------------------------

void PassengersController::onBegin() {
  // The paths must be ready before a walker is placed: StartInitial runs at 1 second, while
  // PassengersInit first uses passengersPath after 0.75 + 0.5 + 0.75 = 2 seconds.
  invoke("StartInitial", 1.0);
  int count = plan::passengerCount(level());
  if (count > 0) start(PassengersInit(count));
  // Kept because announce replaces the clip on this source; LevelComplete puts this one back.
  thnxN = thanxSound->clip();
}

void PassengersController::StartInitial() {
  pathManager = findWithTag("PathManager");
  path_1 = pathManager->child(0).part<WaypointPath>();
  path_2 = pathManager->child(1).part<WaypointPath>();
  for (int k = 0; k < trafficVehicles.size(); ++k) {
    PathMover& mover = trafficVehicles[k]->part<PathMover>();
    // Vehicles 0 to 4 take the first path, those from 5 on the second.
    mover.setPath(k <= 4 ? path_1 : path_2);
    mover.start();
  }
  pathManagerPassengers = findWithTag("PathManagerPassengers");
  // Child order matters here: passenger i uses the path of child i.
  passengersPath.assign(pathManagerPassengers->childCount());
  for (int i = 0; i < passengersPath.size(); ++i)
    passengersPath[i] = pathManagerPassengers->child(i).part<WaypointPath>();
}

TimedSequence PassengersController::PassengersInit(int count) {
  passengers.assign(count);
  passengerAnimators.assign(count);
  co_await wait(0.75);

  for (int i = 0; i < count; ++i) {
    // The tags count from 1 and the arrays from 0, so "Passenger_1" becomes entry 0.
    passengers[i] = findWithTag("Passenger_" + std::to_string(i + 1));
    passengerAnimators[i] = passengers[i]->part<AnimController>();
  }
  co_await wait(0.5);

  for (int i = 0; i < passengers.size(); ++i) {
    passengers[i]->setActive(false);
    passengerAnimators[i]->setEnabled(false);
    passengers[i]->part<PathMover>().setEnabled(false);
  }
  co_await wait(0.75);

  // The loop leaves `counter` just past the first group, at 3 for level 6 and at 2 for level 4.
  // The second group starts there, so later code reads `counter` without moving it.
  const int lastOfFirstGroup = plan::threeInFirstGroup(level()) ? 2 : 1;
  while (counter <= lastOfFirstGroup) {
    placePassenger(counter);
    ++counter;
  }
}

// -- every frame and every stop -----------------------------------------------------------

void PassengersController::onFrame() {
  // LevelComplete sets the flag. Scaling by the frame time keeps the turn independent of the frame
  // rate.
  if (rotateCamera)
    mainCamera->orbit(object().position(), Vec3::up(), 30.0f * float(time().deltaTime()));
}

// Each recognised stop is hidden as its coroutine starts, so the bus cannot set it off again while
// standing in it. "FinalDrop" lets passengers out and then completes the level, whereas "Final"
// completes it directly; other tags are ignored.
void PassengersController::onVolumeEnter(Collider& other) {
  SceneObject& stop = other.object();
  const std::string& tag = stop.tag();
  if (tag == "Pickup") {
    if (level() == 15) {
      drop_15->setActive(true);
      final_15->setActive(true);
    }
    start(PickupPassengers());
    stop.setActive(false);
  } else if (tag == "Pick_2") {
    start(Pick_2Passengers());
    stop.setActive(false);
  } else if (tag == "Pick_3") {
    start(Pick_3Passengers());
    stop.setActive(false);
  } else if (tag == "Drop") {
    stop.setActive(false);
    start(DropPassengers_1());
  } else if (tag == "Drop_2") {
    stop.setActive(false);
    start(DropPassengers_2());
  } else if (tag == "Drop_3") {
    stop.setActive(false);
    start(DropPassengers_3());
  } else if (tag == "FinalDrop") {
    start(DropPassengers_Final());
    stop.setActive(false);
  } else if (tag == "Final") {
    stop.setActive(false);
    start(LevelComplete());
  }
}

// -- shared steps -------------------------------------------------------------------------

void PassengersController::openDoors() {
  // Opposite flags are written in pairs, here and in closeDoors, so that one of each pair is set
  // and the other cleared when the call returns.
  doorFront->setBool("DoorOpen", true);
  doorFront->setBool("DoorClose", false);
  doorBack->setBool("DoorOpen", true);
  doorBack->setBool("DoorClose", false);
  bus->setBool("Down", true);
  bus->setBool("Up", false);
}

void PassengersController::closeDoors() {
  doorFront->setBool("DoorClose", true);
  doorFront->setBool("DoorOpen", false);
  doorBack->setBool("DoorClose", true);
  doorBack->setBool("DoorOpen", false);
  bus->setBool("Down", false);
  bus->setBool("Up", true);
}

// A kinematic body is not pushed by forces, so the bus stays put while passengers walk. The
// boarding stops and dropOff pair this with releaseBus; the level's ending keeps the bus held.
void PassengersController::holdBus() { object().part<RigidBody>().setKinematic(true); }
void PassengersController::releaseBus() { object().part<RigidBody>().setKinematic(false); }

void PassengersController::seatTriggersOn() {
  // Nine triggers, so sittingCubes needs at least nine entries; the fullest levels in the plan, 19
  // and 20, have nine passengers.
  for (int i = 0; i <= 8; ++i) sittingCubes[i]->setActive(true);
}

void PassengersController::seatTriggersOff() {
  for (int i = 0; i <= 8; ++i) sittingCubes[i]->setActive(false);
}

void PassengersController::announce(int index) {
  // Like a passenger a level does not have: the plan, not the content, lacks this station.
  if (!plan::hasStation(index)) return;
  thanxSound->setClip(stationNames[index]);
  thanxSound->play();
}

void PassengersController::resumeMusic() {
  // With `sound` off, the music that the stop silenced stays silent.
  if (sound) gameplaySound->play();
}

// Indices without a passenger are skipped, here and in the three methods below, so callers may use
// fixed pairs: level 2 has three passengers, and its "Drop_2" would handle entry 2 and pass over
// 3.
void PassengersController::placePassenger(int i) {
  if (!hasPassenger(i)) return;
  passengers[i]->setActive(true);
  passengerAnimators[i]->setEnabled(true);
  PathMover& mover = passengers[i]->part<PathMover>();
  mover.setEnabled(true);
  mover.setPath(passengersPath[i]);
}

void PassengersController::sendPassenger(int i) {
  if (!hasPassenger(i)) return;
  passengerAnimators[i]->setBool("Walk", true);
  PathMover& mover = passengers[i]->part<PathMover>();
  mover.walkToStartThenFollow();
  mover.start();
}

// Boarding hid the walker when it reached its seat, so it has to be shown again before it can
// follow its boarding path backwards.
void PassengersController::bringPassengerOut(int i) {
  if (!hasPassenger(i)) return;
  passengers[i]->setActive(true);
  AnimController& anim = *passengerAnimators[i];
  anim.setEnabled(true);
  anim.setBool("Walk", false);
  anim.setBool("SittingExit", true);
  anim.setBool("WalkBack", true);
  PathMover& mover = passengers[i]->part<PathMover>();
  mover.setEnabled(true);
  mover.followReversedFromEnd();
  mover.start();
}

void PassengersController::switchPassengerOff(int i) {
  if (hasPassenger(i)) passengers[i]->setActive(false);
}

void PassengersController::showStopCamera(int spot) {
  ObjectRef spotObject = findWithTag("CamPos_" + std::to_string(spot));
  otherCamera->setPosition(spotObject->position());
  otherCamera->setRotation(spotObject->rotation());
}

void PassengersController::showDrivingCamera() {
  otherCamera->setActive(false);
  mainCamera->setActive(true);
}

// -- boarding -----------------------------------------------------------------------------

void PassengersController::ActiveWalk_1() {
  const int size = plan::threeInFirstGroup(level()) ? 3 : 2;
  for (int i = 0; i < size; ++i) sendPassenger(i);
}

void PassengersController::ActiveWalk_2() {
  const int size = plan::secondGroupSize(level());
  for (int i = counter; i < counter + size; ++i) sendPassenger(i);
}

// The third group is counted from the end of the array. Level 7 has six passengers and a third
// group of two, so entries 4 and 5 go; a size of 0 sends nobody.
void PassengersController::ActiveWalk_3() {
  const int size = plan::thirdGroupSize(level());
  for (int i = lastEntries(size); i < passengers.size(); ++i) sendPassenger(i);
}

// The bus is held for 0.5 + 0.5 + 15 + 1 = 17 seconds, while the camera sequence started beside it
// takes 20, so the driving view returns 3 seconds after the release.
TimedSequence PassengersController::PickupPassengers() {
  start(ChangeCamPositions());
  holdBus();
  seatTriggersOn();
  co_await wait(0.5);

  doorOpenSound->play();
  gameplaySound->stop();
  openDoors();
  co_await wait(0.5);

  ActiveWalk_1();
  co_await wait(15);

  doorOpenSound->play();
  co_await wait(1);

  closeDoors();
  releaseBus();
  co_await wait(3);

  announce(plan::announcementIndex(plan::Stop::Pickup, level()));
  co_await wait(2);

  resumeMusic();
  // These walkers wait for "Pick_2", where ActiveWalk_2 works out the same range from `counter`
  // and the plan.
  const int size = plan::secondGroupSize(level());
  for (int i = counter; i < counter + size; ++i) placePassenger(i);
  co_await wait(2);

  seatTriggersOff();
}

TimedSequence PassengersController::Pick_2Passengers() {
  seatTriggersOn();
  start(ChangeCamPositions());
  holdBus();
  co_await wait(0.2);

  openDoors();
  co_await wait(0.5);

  ActiveWalk_2();
  doorOpenSound->play();
  gameplaySound->stop();
  co_await wait(15);

  doorOpenSound->play();
  co_await wait(0);

  closeDoors();
  releaseBus();
  co_await wait(3);

  announce(plan::announcementIndex(plan::Stop::Pick2, level()));
  co_await wait(2);

  resumeMusic();
  // Uses the same range as ActiveWalk_3, which sends these walkers at "Pick_3".
  const int size = plan::thirdGroupSize(level());
  for (int i = lastEntries(size); i < passengers.size(); ++i) placePassenger(i);
  co_await wait(2);

  seatTriggersOff();
}

TimedSequence PassengersController::Pick_3Passengers() {
  seatTriggersOn();
  start(ChangeCamPositions());
  holdBus();
  co_await wait(0.5);

  openDoors();
  co_await wait(0.5);

  doorOpenSound->play();
  gameplaySound->stop();
  ActiveWalk_3();
  co_await wait(20);

  doorOpenSound->play();
  co_await wait(1);

  closeDoors();
  releaseBus();
  co_await wait(3);

  announce(plan::announcementIndex(plan::Stop::Pick3, level()));
  co_await wait(2);

  resumeMusic();
  co_await wait(2);

  seatTriggersOff();
}

TimedSequence PassengersController::ChangeCamPositions() {
  mainCamera->setActive(false);
  otherCamera->setActive(true);
  showStopCamera(1);
  co_await wait(10);

  showStopCamera(2);
  // Only vehicle 0 animates the second view. The animator goes off again afterwards, so the next
  // stop can place the camera itself.
  if (MenuManagerState::carSelected == 0) otherCamera->part<AnimController>().setEnabled(true);
  co_await wait(10);

  if (MenuManagerState::carSelected == 0) otherCamera->part<AnimController>().setEnabled(false);
  showDrivingCamera();
}

// -- alighting and completion ---------------------------------------------------------------

TimedSequence PassengersController::dropOff(DropOff stop) {
  if (stop.order == DropOff::Order::HoldThenCamera) {
    holdBus();
    start(ChangeDropCam());
  } else {
    start(ChangeDropCam());
    holdBus();
  }
  co_await wait(stop.doorsAfter);

  openDoors();
  co_await wait(1);

  doorOpenSound->play();
  gameplaySound->stop();
  bringPassengerOut(stop.first);
  bringPassengerOut(stop.second);
  co_await wait(8);

  // The pair has had 8 seconds to walk away before it disappears.
  switchPassengerOff(stop.first);
  switchPassengerOff(stop.second);
  doorOpenSound->play();
  co_await wait(0.5);

  closeDoors();
  releaseBus();
  co_await wait(3);

  announce(plan::announcementIndex(stop.announces, level()));
  co_await wait(2);

  resumeMusic();
}

TimedSequence PassengersController::DropPassengers_1() {
  return dropOff({.doorsAfter = 0.5, .first = 0, .second = 1, .announces = plan::Stop::Drop});
}

TimedSequence PassengersController::DropPassengers_2() {
  return dropOff({.doorsAfter = 0.1, .first = 2, .second = 3, .announces = plan::Stop::Drop2});
}

// The last two passengers of the level, whoever they are.
TimedSequence PassengersController::DropPassengers_3() {
  // With eight passengers this is the pair 6 and 7.
  return dropOff({.order = DropOff::Order::CameraThenHold,
                  .doorsAfter = 0.1,
                  .first = lastEntries(2),
                  .second = lastEntries(2) + 1,
                  .announces = plan::Stop::Drop3});
}

// Hands over to LevelComplete after 0.1 + 1 + 4 = 5.1 seconds, while ChangeDropCam runs for 6.5.
// The overlap does no harm, as its one remaining step selects the driving camera that
// LevelComplete has already chosen.
TimedSequence PassengersController::DropPassengers_Final() {
  start(ChangeDropCam());
  holdBus();
  co_await wait(0.1);

  openDoors();
  co_await wait(1);

  doorOpenSound->play();
  bringPassengerOut(0);
  bringPassengerOut(1);
  co_await wait(4);

  closeDoors();
  start(LevelComplete());
}

TimedSequence PassengersController::ChangeDropCam() {
  // The first view lasts 3 seconds and the second 3.5.
  int i = 1;
  mainCamera->setActive(false);
  otherCamera->setActive(true);
  showStopCamera(i);
  co_await wait(3);

  ++i;
  if (i <= 2) showStopCamera(i);
  co_await wait(3);

  ++i;
  co_await wait(0.5);

  showDrivingCamera();
}

// An absent key counts as its first-run value (the bus menu writes those): read as 0, a
// completed city level would store 1 as the off-road progress and lock every off-road level.
int32_t PassengersController::unlocked(std::string_view key, int32_t firstValue) const {
  return prefs().has(key) ? prefs().get(key) : firstValue;
}

void PassengersController::raiseUnlockedLevels() {
  // Progress moves only when the finished level has reached the stored number: with 5 stored,
  // level 5 raises it to 6 and a replay of level 3 changes nothing. The limit of 10 keeps an
  // off-road level such as 12 from raising the city progress.
  const int32_t city = unlocked(keys::kUnLockedLevelsCity, keys::kFirstUnLockedLevelsCity);
  if (level() >= city && level() <= 10) prefs().set(keys::kUnLockedLevelsCity, city + 1);
  const int32_t offroad = unlocked(keys::kUnLockedLevelsOffroad, keys::kFirstUnLockedLevelsOffroad);
  if (level() >= offroad) prefs().set(keys::kUnLockedLevelsOffroad, offroad + 1);
}

TimedSequence PassengersController::LevelComplete() {
  showDrivingCamera();
  rotateCamera = true;
  gameplaySound->stop();
  thanxSound->setClip(thnxN);
  thanxSound->play();
  // Set before the waits, because the level's clock would otherwise go on counting through them.
  TimerState::GameOverChecker = 2;
  TimerState::stop = true;
  // Stored before the closing 5.5 seconds, so leaving the scene during them does not lose the
  // progress.
  raiseUnlockedLevels();
  holdBus();
  co_await wait(3);

  gameplayPanel->setActive(false);
  loadpenal->setActive(true);
  co_await wait(0.5);

  // The closing clip has had 3.5 seconds to be heard before the sound goes off.
  audio().setMasterVolume(0);
  co_await wait(2);

  completePanel->setActive(true);
}

}  // namespace terminus
