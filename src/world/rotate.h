#pragma once
// Rotate: a prop that turns about its own up (y) axis at `speed` degrees per second of
// scaled game time: a negative speed turns it the other way, time scale 0 stops it.
#include "platform/scene_script.h"

namespace terminus {

class Rotate : public SceneScript {
 public:
  float speed = 0;  ///< degrees per second

  void onFrame() override;
};

}  // namespace terminus
