#pragma once
// NewTraffic: the sensor of a traffic vehicle. It sits on a direct child of the vehicle
// (the object with the vehicle's PathMover, body, main collider and the tag "Traffic"),
// beside a TriggerVolume ahead of the vehicle; the wheels, each with a RotateTyre, hang
// below it.
//
// The player's vehicle or another traffic vehicle coming into the volume halts the vehicle
// and stops its wheels; the player also gets the horn. Leaving sets the vehicle going again
// 4 s later, and every physics step that traffic stays inside sets it going 15 s later, at
// 5 m/s whatever it drove before. Every restart that is started falls due once: nothing
// merges or cancels them, so a vehicle stands only until the next one falls due.
#include "platform/path_mover.h"
#include "platform/scene_script.h"
#include "platform/sound_source.h"
#include "world/rotate_tyre.h"

namespace terminus {

class NewTraffic : public SceneScript {
 public:
  PartRef<SoundSource> hornSound;  ///< played when the player's vehicle comes into the volume
  /// The wheel spinners, collected afresh at every halt and every restart.
  Array<PartRef<RotateTyre>> tyres;

  void onVolumeEnter(Collider& other) override;
  void onVolumeStay(Collider& other) override;
  void onVolumeExit(Collider& other) override;

  /// 4 s of game time, then the vehicle drives on.
  TimedSequence waittoStartVehicle();
  /// 15 s of game time, then the vehicle drives on.
  TimedSequence waittoStartVehicle2();

 private:
  void halt();
  void restart();
  /// The wheels on this object and its active descendants, into `tyres`.
  void collectTyres();
  /// The vehicle's mover, looked up on the parent at every use.
  PathMover& vehicleMover() const;
};

}  // namespace terminus
