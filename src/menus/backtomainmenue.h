#pragma once
// backtomainmenue: leaves the vehicle shop backward, to the jeep main menu (the sound ends
// up on), and two outbound links.
#include "platform/scene_script.h"

namespace terminus {

class backtomainmenue : public SceneScript {
 public:
  ObjectRef carselection;  ///< a panel of the shop, shown on the way out

  void play();
  void carparking();  ///< the parking game's store page
  void carracing();   ///< the racing game's store page
};

}  // namespace terminus
