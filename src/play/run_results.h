#pragma once
// RunResults: what the jeep level's complete panel says of the run: the time it took (on a
// level against the clock, the time left), the coins picked up on it and the saved total.
// It sits on an object that is always shown. Until the panel is up it counts the run's
// game time (scaled: a paused level does not count, nor the loading card while `loading`
// is shown) and notes what the level's clock has left; after the frame's sequences, the
// first frame the panel is up, it writes its labels. The run's coins are the saved total
// now less the total when the level began (nothing is spent during a level).
#include <cstdint>

#include "platform/scene_script.h"
#include "platform/text_label.h"

namespace terminus {

class RunResults : public SceneScript {
 public:
  // Filled by the scene.
  ObjectRef completePanel;
  ObjectRef loading;         ///< the loading card; time does not count while it is up
  Array<ObjectRef> clocks;   ///< the clocks of the levels against it (each a Coundowntimer)
  PartRef<TextLabel> runTime;  ///< written "TIME 01:23" or "TIME LEFT 00:41"
  PartRef<TextLabel> coins;  ///< written "COINS +40"
  PartRef<TextLabel> total;  ///< written "TOTAL 390"

  void onBegin() override;
  void onAfterFrame() override;

 private:
  double seconds_ = 0;
  int32_t coinsAtStart_ = 0;
  int32_t left_ = -1;  // what the running level's clock showed last; -1: no clock
  bool written_ = false;
};

}  // namespace terminus
