#pragma once
// PanelSwitch: what a menu button does when one press must change several panels, where a
// UiButton calls only one handler: `Switch` hides every object of `hide`, then shows every
// object of `show`, then calls the binding of `then`, if one is set. `then` names a
// UiButton used only for its binding (target, handler, argument): keep it disabled, so it
// is never drawn or pressed on its own. The bus menu's back buttons show the loading panel
// and call the menu's back handler this way; its play buttons open the level grids.
#include "platform/refs.h"
#include "platform/scene_script.h"
#include "platform/ui_button.h"

namespace terminus {

class PanelSwitch : public SceneScript {
 public:
  Array<ObjectRef> hide;   ///< hidden first, in order
  Array<ObjectRef> show;   ///< then shown, in order
  PartRef<UiButton> then;  ///< its binding is called last; null: nothing more

  /// Button handler.
  void Switch();
};

}  // namespace terminus
