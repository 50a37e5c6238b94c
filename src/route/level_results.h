#pragma once
// LevelResults: what the bus level's complete panel says of the run: the time left on the
// level's clock and the passengers carried. It sits on an object that is always shown and
// watches the panel; after the frame's sequences (the route shows the panel from one), the
// first frame the panel is up, it writes its two labels. The clock is read as its label
// stands (the countdown stops when the level is complete); the passengers are those the
// route placed on the player's bus for this level, every one carried by then.
#include "platform/scene_script.h"
#include "platform/text_label.h"

namespace terminus {

class LevelResults : public SceneScript {
 public:
  // Filled by the scene.
  ObjectRef completePanel;
  PartRef<TextLabel> clock;     ///< the level's clock ("01:12")
  PartRef<TextLabel> timeLeft;  ///< written "Time left 01:12"
  PartRef<TextLabel> carried;   ///< written "Passengers carried 5"

  void onAfterFrame() override;

 private:
  bool written_ = false;
};

}  // namespace terminus
