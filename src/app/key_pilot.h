#pragma once
// KeyPilot: drives the player's vehicle from outside the engine with the keys a player
// would hold (Up, Down, Left, Right), along the route the level's autopilot would take,
// and presses buttons by their object's name. It is how the committed drives are recorded
// (terminus drive): everything it does reaches the engine as input, so a replay of it
// holds only keys and presses. It reads the scene; it changes nothing in it.
#include <string>

#include "engine/engine.h"
#include "platform/math.h"

namespace terminus {
class SceneObject;
class VehicleController;
class WaypointPath;
class AutopilotRoute;
class Autopilot;
}  // namespace terminus

namespace terminus::app {

class KeyPilot {
 public:
  explicit KeyPilot(Engine& engine) : engine_(engine) {}

  /// Before each frame: the keys for the route now. Off: every key let go.
  void step();
  void setDriving(bool on) { driving_ = on; }
  /// Drive toward the nearest fail volume named "Water..." instead of the route.
  void aimAtFail(bool on) { aimAtFail_ = on; }
  /// Presses the first active button on an object of this name; false when none shows.
  bool press(const std::string& objectName);
  /// Whether a vehicle to drive was found.
  bool hasVehicle() const { return vehicle_ != nullptr; }

 private:
  void find();
  void hold(int key, bool on);
  Vec3 waypoint(int i) const;
  int count() const;
  bool isStop(int i) const;

  Engine& engine_;
  Scene* scene_ = nullptr;
  SceneObject* vehicle_ = nullptr;
  VehicleController* controller_ = nullptr;
  const WaypointPath* path_ = nullptr;
  const AutopilotRoute* route_ = nullptr;
  const Autopilot* autopilot_ = nullptr;
  int next_ = 0;
  bool driving_ = true;
  bool aimAtFail_ = false;
};

}  // namespace terminus::app
