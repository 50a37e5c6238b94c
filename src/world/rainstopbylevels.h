#pragma once
// rainstopbylevels: switches `RainStopLevels` (the rain) off when the switch comes into play, in
// onBegin: once per scene load, the first time its object is active. Which levels lose
// it is decided by where the scene places the switch.
#include "platform/scene_script.h"

namespace terminus {

class rainstopbylevels : public SceneScript {
 public:
  ObjectRef RainStopLevels;

  void onBegin() override;
};

}  // namespace terminus
