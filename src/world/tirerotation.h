#pragma once
// tirerotation: a wheel that turns about its own forward (z) axis at 80 degrees per
// second of scaled game time, the opposite way to innertire.
#include "platform/scene_script.h"

namespace terminus {

class tirerotation : public SceneScript {
 public:
  void onFrame() override;
};

}  // namespace terminus
