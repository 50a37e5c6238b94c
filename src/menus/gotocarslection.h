#pragma once
// gotocarslection: the jeep main menu's way into the vehicle shop, and its outbound links.
#include "platform/scene_script.h"

namespace terminus {

class gotocarslection : public SceneScript {
 public:
  void play();         ///< the vehicle shop
  void rateus();       ///< the jeep rate link
  void More();         ///< the developer page
  void racinggame();   ///< the racing game's store page
  void careparking();  ///< the parking game's store page
};

}  // namespace terminus
