#pragma once
// SelectedBusMark: the showroom's sign that "Select this bus" took: `mark` is shown while
// the bus on show is the bus the levels will be driven with, and hidden while another is
// on show. It only reads the menu's shared values, after the frame's presses and scripts.
#include "platform/scene_script.h"
#include "state/menu_manager_state.h"

namespace terminus {

class SelectedBusMark : public SceneScript, public MenuManagerState {
 public:
  // Filled by the scene.
  ObjectRef mark;

  void onAfterFrame() override;
};

}  // namespace terminus
