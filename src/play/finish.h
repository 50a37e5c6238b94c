#pragma once
// finish: a jeep level's finish line. The player's vehicle crossing it starts the
// celebration in slow motion (time scale 0.3), then, in game time, holds the vehicle,
// mutes the level, records the level in "unlockstatus" and freezes the level under the
// complete panel:
//
//   0 s  celebration, line marker off, slow motion      3 s  clock hidden, progress saved
//   1 s  vehicle held                                    5 s  complete panel, time scale 0
//   2 s  sound off, music stopped, loading panel
//
// Only the first crossing counts: the marker vanishes but the volume stays, and a second
// celebration would freeze the game again after the player had left the complete panel.
#include <cstdint>

#include "platform/scene_script.h"
#include "platform/sound_source.h"
#include "platform/text_label.h"

namespace terminus {

class finish : public SceneScript {
 public:
  // Filled by the scene.
  ObjectRef levelcomplete;  ///< the level-complete panel
  ObjectRef celebration;    ///< effects switched on at the line
  PartRef<TextLabel> num;   ///< receives `value` at the line
  int32_t value = 0;
  PartRef<SoundSource> Celebsong;
  PartRef<SoundSource> gamePlaySound;  ///< the level music, stopped during the finish
  ObjectRef timer;    ///< the level's clock, hidden during the finish (the line must not sit in it)
  ObjectRef loading;  ///< the loading panel shown during the finish

  // Set by the line itself.
  ObjectRef car;         ///< the vehicle that crossed the line
  bool crossed = false;  ///< the line has been crossed in this scene

  void onVolumeEnter(Collider& other) override;

  /// The celebration, step by step (table above). Named as the scenes know it, so the
  /// waits inside it are SceneScript's, brought in here.
  using SceneScript::wait;
  TimedSequence wait();

  static constexpr double kSlowMotion = 0.3;
};

}  // namespace terminus
