#pragma once
// levelfail: a volume that fails the jeep level when the player's vehicle drives into it:
// the sound goes off, the game runs at normal speed again (also from a pause or a slow
// motion), the loading panel shows for 2 seconds of game time, then the level-failed panel.
// The vehicle, the clock and the traffic go on; what the failed panel offers is the scene's.
// Each entry starts one more run, and every run ends in the same panels.
#include "platform/scene_script.h"
#include "platform/sound_source.h"

namespace terminus {

class levelfail : public SceneScript {
 public:
  // Filled by the scene.
  ObjectRef levelFail;  ///< the level-failed panel
  ObjectRef loading;    ///< shown for the 2 seconds before it
  PartRef<SoundSource> musicstop;  ///< kept for the scene's own use; never touched here

  void onVolumeEnter(Collider& other) override;
  TimedSequence enddelay();
};

}  // namespace terminus
