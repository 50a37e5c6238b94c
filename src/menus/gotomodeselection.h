#pragma once
// gotomodeselection: leaves the vehicle shop forward, to the level selection.
#include "platform/scene_script.h"

namespace terminus {

class gotomodeselection : public SceneScript {
 public:
  ObjectRef carselectionoff;  ///< a panel of the shop, hidden on the way out

  void play();
};

}  // namespace terminus
