#pragma once
// mainmenuemanagar1: a second jeep main menu controller: main menu panel to level
// selection panel, and the way on to the vehicle shop.
#include "platform/scene_script.h"

namespace terminus {

class mainmenuemanagar1 : public SceneScript {
 public:
  // Filled by the scene.
  ObjectRef mainmenue1;           ///< the main menu panel
  ObjectRef levelselectionpanel;  ///< the level selection panel

  void play();
  /// A level button of the menu: it opens the vehicle shop (the level is chosen later).
  void levelselection(int i);
};

}  // namespace terminus
