#pragma once
// Rotate2: a prop that turns about its own up (y) axis at 20 degrees per second of
// scaled game time.
#include "platform/scene_script.h"

namespace terminus {

class Rotate2 : public SceneScript {
 public:
  void onFrame() override;
};

}  // namespace terminus
