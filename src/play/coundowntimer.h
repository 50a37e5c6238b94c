#pragma once
// Coundowntimer: limits a jeep level to `totaltime` seconds of game time. Once a second it
// counts down and shows the time left as minutes and seconds ("01" "04"); the labels keep
// the scene's text for the first second, and a time below 0 is not shown. When the count
// stands at -1 the time is over: the time-over panel shows and the level freezes (time
// scale 0, no sound). Nothing calls it: hiding its object (the finish line hides the
// clock) stops it, and the labels keep what they showed.
#include <cstdint>

#include "platform/scene_script.h"
#include "platform/text_label.h"

namespace terminus {

class Coundowntimer : public SceneScript {
 public:
  // Filled by the scene.
  int32_t totaltime = 0;  ///< seconds left; counted down in place; -1 or more
  ObjectRef over;         ///< the time-over panel
  PartRef<TextLabel> minustes;
  PartRef<TextLabel> seconds;

  void onBegin() override;
  TimedSequence countdown();

 private:
  void show();
};

}  // namespace terminus
