#pragma once
// VehicleInput: what a driver asks of a vehicle in one physics step. It comes from the
// player's keys, from an Autopilot on the vehicle, or from code that writes it directly
// (VehicleController::input); the controller turns it into engine force, brakes and steer.
#include "platform/input.h"

namespace terminus {

struct VehicleInput {
  float throttle = 0;      ///< -1 (full reverse) to 1 (full forward)
  float brake = 0;         ///< 0 to 1
  float steer = 0;         ///< -1 (full left) to 1 (full right)
  bool handbrake = false;  ///< locks the rear wheels and cuts the engine

  bool operator==(const VehicleInput&) const = default;
};

/// Where a controller takes its input from each physics step.
enum class VehicleInputSource : int {
  Code = 0,       ///< VehicleController::input, as code last wrote it
  Player = 1,     ///< the keyboard (see keyboardVehicleInput)
  Autopilot = 2,  ///< the Autopilot part on the vehicle's object
};

/// The player's keys held now: Up/W forward, Down/S reverse (the controller brakes first
/// while still rolling forward), Left/A and Right/D steer, Space the handbrake.
VehicleInput keyboardVehicleInput(const Input& keys);

/// The same input with every value clamped to its range (NaN counts as 0).
VehicleInput clampedVehicleInput(VehicleInput in);

}  // namespace terminus
