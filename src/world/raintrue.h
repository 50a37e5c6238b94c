#pragma once
// raintrue: holds the scene's reference to its rain object; it has no behaviour.
#include "platform/scene_script.h"

namespace terminus {

class raintrue : public SceneScript {
 public:
  ObjectRef barishhojaway;  ///< not used by any behaviour
};

}  // namespace terminus
