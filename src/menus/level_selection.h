#pragma once
// LevelSelection: the jeep level selection. A level button hands its number on through
// LevelSelection.levelnumber, shows the loading overlay and, 3 seconds of game time later
// (at normal speed), opens the jeep level scene "First".
#include <cstdint>

#include "platform/scene_script.h"
#include "state/level_selection_state.h"

namespace terminus {

class LevelSelection : public SceneScript, public LevelSelectionState {
 public:
  // Filled by the scene.
  ObjectRef panal;  ///< the loading overlay
  // The level buttons of levels 2 to 12, for the scene's own use; no code reads them.
  ObjectRef L2, L3, L4, L5, L6, L7, L8, L9, L10, L11, L12;

  void onBegin() override;
  /// A level button: level `i` (1 to 12).
  void Setlevelnumber(int i);
  TimedSequence LevelSelectionAds();
};

}  // namespace terminus
