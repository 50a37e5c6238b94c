#pragma once
// Cenable: writes the level-unlock keys when its object first comes alive in a jeep level,
// by LevelSelection.levelnumber:
//
//   1        "L2" = 1, then the level number becomes 2
//   2        "L3" = 1, then the level number becomes 3
//   3 to 11  "unlockstatus" = the level number
//
// and then shows `img` when the level number, as it now stands, is 3, 6, 9 or 11.
#include "platform/scene_script.h"

namespace terminus {

class Cenable : public SceneScript {
 public:
  ObjectRef img;

  void onBegin() override;
};

}  // namespace terminus
