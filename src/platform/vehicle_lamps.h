#pragma once
// VehicleLamps: the signal lamps of a car, bus or jeep. It sits on the vehicle's object and
// lights its lamp renderers (Renderer::glow) once per frame from how the vehicle drives:
//   - a driven vehicle (a VehicleController on the object) from what is in effect: brake
//     lights while the brake holds, reversing lights while it drives or rolls backward,
//     the indicator on the side the front wheels turn to past `signalSteer`;
//   - a vehicle on a path (a PathMover on the object, traffic) from its run: brake lights
//     while it stands (its speed below 0.5 m/s, a halt or the end of its path) or slows
//     down, the indicator on the side its path runs
//     to, `signalAhead` metres on, turns from its heading by more than `signalTurn`.
// Indicators blink `blinkRate` times a second of game time, lit the first half of each.
// Headlights are not its business: a material with "glow": "lightsOn" burns under an
// evening sky by itself.
#include "platform/part.h"
#include "platform/refs.h"

namespace terminus {

class Renderer;

class VehicleLamps : public Part {
 public:
  Array<PartRef<Renderer>> brakeLights;
  Array<PartRef<Renderer>> reverseLights;
  Array<PartRef<Renderer>> leftIndicators;
  Array<PartRef<Renderer>> rightIndicators;
  float blinkRate = 1.5f;     ///< flashes per second
  float signalSteer = 0.25f;  ///< share of full lock the wheels turn before an indicator blinks
  float signalAhead = 20;     ///< m along its path a vehicle on a path looks for a turn
  float signalTurn = 25;      ///< degrees of turn within signalAhead that count as a turn

  // -- readouts (updated every frame) ----------------------------------------------------
  bool braking() const { return braking_; }
  bool reversing() const { return reversing_; }
  /// -1 the left indicator blinks, 1 the right one, 0 neither.
  int signalling() const { return signal_; }

  // -- engine side (the lamps kit) -------------------------------------------------------
  /// Reads the vehicle and lights the lamps; `seconds` of game time since the last call.
  void update(double seconds);

 private:
  void readController();
  void readMover(double seconds);
  static void light(Array<PartRef<Renderer>>& lamps, bool on);

  bool braking_ = false;
  bool reversing_ = false;
  int signal_ = 0;
  double blink_ = 0;       // s since the indicator came on
  float lastSpeed_ = -1;  // the mover's speed at the last frame; -1 before the first
};

}  // namespace terminus
