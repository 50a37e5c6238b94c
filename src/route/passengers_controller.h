#pragma once
// PassengersController: turns a bus level into a passenger route. It sits on the player's
// bus (the object with the bus's body and the collider that enters the route's stops),
// starts the traffic, places the waiting passengers, runs a boarding or alighting sequence
// at each stop, completes the level and then circles the camera round the bus.
#include "platform/anim_controller.h"
#include "platform/assets.h"
#include "platform/path_mover.h"
#include "platform/scene_script.h"
#include "platform/sound_source.h"
#include "platform/waypoint_path.h"
#include "route/passenger_plan.h"
#include "state/menu_manager_state.h"
#include "state/passengers_controller_state.h"
#include "state/timer_state.h"

namespace terminus {

class PassengersController : public SceneScript, public PassengersControllerState {
 public:
  // Filled by the scene, in declared order.
  ObjectRef mainCamera;
  ObjectRef otherCamera;  ///< the stop camera, with an AnimController of its own
  ObjectRef gameplayPanel;
  ObjectRef completePanel;
  ObjectRef final_15;
  ObjectRef drop_15;
  ObjectRef pathManager;            ///< found at set-up by the tag "PathManager"
  ObjectRef pathManagerPassengers;  ///< found at set-up by the tag "PathManagerPassengers"
  ObjectRef loadpenal;
  PartRef<AnimController> doorFront;  ///< parameters "DoorOpen", "DoorClose"
  PartRef<AnimController> doorBack;
  PartRef<AnimController> bus;  ///< the bus body: "Down", "Up"
  Array<ObjectRef> sittingCubes;     ///< the seat triggers; 0 to 8 are used
  Array<ObjectRef> trafficVehicles;  ///< each with a PathMover
  PartRef<SoundSource> doorOpenSound;
  PartRef<SoundSource> thanxSound;  ///< the announcer; holds the thank-you clip at start
  PartRef<SoundSource> gameplaySound;
  Array<AssetRef<SoundClip>> stationNames;  ///< at least 20

  void onBegin() override;
  void onFrame() override;
  void onVolumeEnter(Collider& other) override;

  /// Reached only through a delayed call by this name, 1 s after onBegin.
  void StartInitial();
  void ActiveWalk_1();
  void ActiveWalk_2();
  void ActiveWalk_3();

  TimedSequence PassengersInit(int count);
  TimedSequence PickupPassengers();
  TimedSequence Pick_2Passengers();
  TimedSequence Pick_3Passengers();
  TimedSequence ChangeCamPositions();
  TimedSequence DropPassengers_1();
  TimedSequence DropPassengers_2();
  TimedSequence DropPassengers_3();
  TimedSequence DropPassengers_Final();
  TimedSequence ChangeDropCam();
  TimedSequence LevelComplete();

  // Read by playtests and tests.
  int counter = 0;  ///< passengers placed by the set-up: the first group's size
  bool rotateCamera = false;
  Array<ObjectRef> passengers;
  Array<PartRef<AnimController>> passengerAnimators;
  Array<PartRef<WaypointPath>> passengersPath;
  PartRef<WaypointPath> path_1;
  PartRef<WaypointPath> path_2;
  AssetRef<SoundClip> thnxN;

 private:
  // The shared steps of the stop sequences.
  void openDoors();
  void closeDoors();
  void holdBus();
  void releaseBus();
  void seatTriggersOn();
  void seatTriggersOff();
  void announce(int index);
  void resumeMusic();
  void placePassenger(int i);
  void sendPassenger(int i);
  void bringPassengerOut(int i);
  void switchPassengerOff(int i);
  void showStopCamera(int spot);
  void showDrivingCamera();
  void raiseUnlockedLevels();
  int32_t unlocked(std::string_view key, int32_t firstValue) const;

  int level() const { return MenuManagerState::levelNumber; }
  /// A level with fewer passengers than a stop names simply has nobody there.
  bool hasPassenger(int i) const { return i >= 0 && i < passengers.size(); }
  /// The last `n` entries of `passengers`, as [first, first + n).
  int lastEntries(int n) const { return passengers.size() - n; }
  /// One drop-off stop of two passengers.
  struct DropOff {
    enum class Order { HoldThenCamera, CameraThenHold };
    Order order = Order::HoldThenCamera;  ///< holding the bus and the stop camera, in this order
    double doorsAfter = 0.1;              ///< seconds before the doors open
    int first = 0;                        ///< the two passengers who get off
    int second = 1;
    plan::Stop announces = plan::Stop::Drop;
  };
  /// A drop-off stop: hold, doors, two passengers out and back off, announcement.
  TimedSequence dropOff(DropOff stop);
};

}  // namespace terminus
