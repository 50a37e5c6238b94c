#pragma once
// SettingsMenu: the settings screen's buttons and read-outs, over the engine's Settings
// (engine/settings.h). Every change is saved at once. Its labels show the values every
// frame, and where the settings file and the saved progress live.
//
//   Louder / Quieter("master" | "music" | "effects")   10% a press
//   ToggleFullscreen, NextSize                          the window (applied by the backend); the
//                                                       sizes offered are those the desktop fits
//   ToggleGhost                                         the jeep game's ghost on or off
//   Larger / Smaller                                    the interface size, a step of kUiScaleSteps
//   ToggleContrast                                      high-contrast guidance on or off
//   NextParticles                                       dust, splashes and smoke: full,
//                                                       reduced, off, and round again
//   NextCaptions                                        captions auto, on, off (engine/settings.h)
//   NextLanguage                                        the system's language, then each
//                                                       shipped one (engine/messages.h)
//   Rebind("throttle" | ...)                            the next key pressed is the action's
//   ResetKeys                                           every action back to its default key
#include <string>

#include "platform/scene_script.h"
#include "platform/text_label.h"

namespace terminus {

class Settings;

class SettingsMenu : public SceneScript {
 public:
  PartRef<TextLabel> masterText, musicText, effectsText;
  PartRef<TextLabel> fullscreenText, windowText, ghostText, particlesText;
  PartRef<TextLabel> uiScaleText, contrastText, languageText, captionsText;
  PartRef<TextLabel> pathsText;
  /// One per action, in the settings screen's order (engine/settings.h, kActions).
  Array<PartRef<TextLabel>> keyTexts;

  void onFrame() override;
  /// Leaving the screen forgets a key still awaited.
  void onHidden() override;

  void Louder(std::string which);
  void Quieter(std::string which);
  void ToggleFullscreen();
  void NextSize();
  void ToggleGhost();
  void Larger();
  void Smaller();
  void ToggleContrast();
  void NextParticles();
  void NextLanguage();
  void NextCaptions();
  void Rebind(std::string action);
  void ResetKeys();

 private:
  Settings* settings() const;
  void step(const std::string& which, float by);
  void stepUiScale(int by);
};

}  // namespace terminus
