#pragma once
// backtocarselction: leaves the level selection backward, to the vehicle shop.
#include "platform/scene_script.h"

namespace terminus {

class backtocarselction : public SceneScript {
 public:
  ObjectRef modepaneloff;  ///< a panel of the level selection, shown on the way out

  void play();
};

}  // namespace terminus
