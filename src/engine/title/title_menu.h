#pragma once
// TitleMenu: the title screen's buttons. It is ours, not a game flow's: Play opens the
// first scene of a flow's build (its argument is the flow: "bus", "jeep"), the settings
// panel opens and closes, and Quit ends the game after the frame. Escape presses the
// settings panel's Back (the menus' focus, engine/ui_focus.h), and on the main panel the
// window quits.
#include <string>

#include "platform/scene_script.h"

namespace terminus {

class TitleMenu : public SceneScript {
 public:
  ObjectRef mainPanel;      ///< the buttons shown first
  ObjectRef settingsPanel;  ///< shown instead by OpenSettings

  void Play(std::string flow);
  void OpenSettings();
  void CloseSettings();
  void Quit();
};

}  // namespace terminus
