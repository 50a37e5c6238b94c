#pragma once
// Rotater: a prop that turns about its own forward (z) axis at 20 degrees per second
// of scaled game time.
#include "platform/scene_script.h"

namespace terminus {

class Rotater : public SceneScript {
 public:
  void onFrame() override;
};

}  // namespace terminus
