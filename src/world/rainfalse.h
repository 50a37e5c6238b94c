#pragma once
// rainfalse: keeps `RainOff` switched off: every frame while its own object is active it
// switches it off, so nothing can keep it on past the next frame.
#include "platform/scene_script.h"

namespace terminus {

class rainfalse : public SceneScript {
 public:
  ObjectRef RainOff;

  void onFrame() override;
};

}  // namespace terminus
