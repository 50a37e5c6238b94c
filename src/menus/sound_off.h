#pragma once
// SoundOff: silences the game while its object is active. Shown, it switches the global
// audio pause on; hidden (also when the scene ends), it switches the pause off and the
// paused sound resumes.
#include "platform/scene_script.h"

namespace terminus {

class SoundOff : public SceneScript {
 public:
  void onShown() override;
  void onHidden() override;
};

}  // namespace terminus
