#pragma once
// treefoff: switches `offtrees` (a group of trees) off when the switch comes into play, in
// onBegin: once per scene load, the first time its object is active. Which levels lose
// it is decided by where the scene places the switch.
#include "platform/scene_script.h"

namespace terminus {

class treefoff : public SceneScript {
 public:
  ObjectRef offtrees;

  void onBegin() override;
};

}  // namespace terminus
