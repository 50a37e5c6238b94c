#pragma once
// Timer: the bus level's clock. 0.25 s after the level starts it takes the level's time
// limit, counts it down once a second on a minutes:seconds label, beeps over the last ten
// seconds and, when the time is up, shows the game-over panel. The level's other scripts
// talk to it only through the shared values GameOverChecker and stop.
#include "platform/scene_script.h"
#include "platform/sound_source.h"
#include "platform/text_label.h"
#include "state/timer_state.h"

namespace terminus {

class Timer : public SceneScript, public TimerState {
 public:
  // Filled by the scene, in declared order.
  ObjectRef gameOverPanel;
  ObjectRef gamePlayPanel;  ///< hidden on time-out
  ObjectRef loadpenal;      ///< shown for the 2 s before the game-over panel
  PartRef<SoundSource> timeEndAudio;
  PartRef<TextLabel> Timetxt;

  void onBegin() override;
  void onFrame() override;

  TimedSequence TimeFunction();
  TimedSequence LevelFailed();

  /// Seconds left; -1 and below once the clock is over.
  int32_t TimeCounter = 0;
};

}  // namespace terminus
