#pragma once
// nexttolevelselection: a third jeep main menu controller: from the main menu panel through
// a loading overlay (4 seconds of game time, at normal speed) to the level selection panel;
// the way on to the vehicle shop; the rate prompt; and outbound links.
#include "platform/scene_script.h"

namespace terminus {

class nexttolevelselection : public SceneScript {
 public:
  // Filled by the scene.
  ObjectRef mainmeue;        ///< the main menu panel (the script must not sit in it: play hides it)
  ObjectRef levelselection;  ///< the level selection panel
  ObjectRef loadingPanel;    ///< the loading overlay
  ObjectRef img;             ///< the rate prompt

  void play();
  /// A level button of the menu: it opens the vehicle shop (the level is chosen later).
  void LevelSelection(int i);
  void rateus();      ///< the jeep rate link, and the prompt goes
  void Not();         ///< the prompt goes
  void carparking();  ///< the parking game's store page
  void carracing();   ///< the racing game's store page

  TimedSequence Home_Next_Ads();
};

}  // namespace terminus
