#pragma once
// lockmanager: the level selection's locks. Each time the scene opens it hides the lock
// objects of the open levels from the saved "unlockstatus" n: locks 0 to n (levels 1 to
// n + 1), as far as there are locks; a negative n hides none, and a lock is never shown
// again. A visible lock keeps its level closed: it takes the presses meant for the level
// button beneath it. Also two outbound links.
#include "platform/scene_script.h"

namespace terminus {

class lockmanager : public SceneScript {
 public:
  Array<ObjectRef> locks;  ///< lock k belongs to level k + 1

  void onBegin() override;
  void carracing();   ///< the racing game's store page
  void carparking();  ///< the parking game's store page
};

}  // namespace terminus
