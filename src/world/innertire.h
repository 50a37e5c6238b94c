#pragma once
// innertire: a wheel that turns about its own forward (z) axis at 80 degrees per second
// of scaled game time, whatever the frame rate.
#include "platform/scene_script.h"

namespace terminus {

class innertire : public SceneScript {
 public:
  void onFrame() override;
};

}  // namespace terminus
