/*
 * Builds a driver's input from the held keys and forces input from elsewhere into range.
 */
#include "platform/vehicle_input.h"

#include <algorithm>
#include <cmath>

namespace terminus {

namespace {
// Opposite keys held together cancel to 0, and two keys for the same direction still give only 1.
float axis(bool negative, bool positive) { return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f); }
// Infinity also becomes 0 rather than the nearer bound, so a broken value never turns into full
// throttle.
float clampOr0(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }
}  // namespace

VehicleInput keyboardVehicleInput(const Input& keys) {
  VehicleInput in;
  in.throttle = axis(keys.keyHeld(Key::Down) || keys.keyHeld(Key::S), keys.keyHeld(Key::Up) || keys.keyHeld(Key::W));
  in.steer = axis(keys.keyHeld(Key::Left) || keys.keyHeld(Key::A), keys.keyHeld(Key::Right) || keys.keyHeld(Key::D));
  in.handbrake = keys.keyHeld(Key::Space);
  return in;
}

VehicleInput clampedVehicleInput(VehicleInput in) {
  in.throttle = clampOr0(in.throttle, -1, 1);
  in.brake = clampOr0(in.brake, 0, 1);
  in.steer = clampOr0(in.steer, -1, 1);
  return in;
}

}  // namespace terminus
