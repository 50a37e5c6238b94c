#pragma once
// mainmenumanager: the jeep main menu's panels (main menu, mode, level selection), the
// sound switch, the way on to the vehicle shop, and two outbound links.
#include "platform/scene_script.h"

namespace terminus {

class mainmenumanager : public SceneScript {
 public:
  // Filled by the scene.
  ObjectRef MainMenu;             ///< the main menu panel
  ObjectRef Mode;                 ///< the mode panel
  ObjectRef LevelSelectionPanal;  ///< the level selection panel

  void Play();        ///< main menu off, mode panel on
  void ModeActive();  ///< mode panel off, level selection panel on
  /// A level button of the menu: it opens the vehicle shop (the level is chosen later).
  void LevelSelection(int i);
  void SoundOff();
  void SoundOn();
  void carracing();   ///< the racing game's store page
  void carparking();  ///< the parking game's store page
};

}  // namespace terminus
