#pragma once
// textfalse: switches `TextFalse` (a text) off when the switch comes into play, in
// onBegin: once per scene load, the first time its object is active. Which levels lose
// it is decided by where the scene places the switch.
#include "platform/scene_script.h"

namespace terminus {

class textfalse : public SceneScript {
 public:
  ObjectRef TextFalse;

  void onBegin() override;
};

}  // namespace terminus
