#pragma once
// Control_change: the control-setting button's counter, 1, 2 or 3. Each press writes the
// setting to the debug log and steps to the next one, from 3 back to 1. The setting starts
// at 1 whenever the scene opens; what it changes in play is bound in the scene.
#include "platform/scene_script.h"

namespace terminus {

class Control_change : public SceneScript {
 public:
  void onBegin() override;

  /// Handler of the control-setting button.
  void changeControl();

  int controlSetting() const { return controlnum; }

 private:
  int controlnum = 1;
};

}  // namespace terminus
