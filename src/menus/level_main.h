#pragma once
// LevelMain: a button back to the jeep main menu, by its name "MainMenu".
#include "platform/scene_script.h"

namespace terminus {

class LevelMain : public SceneScript {
 public:
  void Setlevelnumber();
};

}  // namespace terminus
