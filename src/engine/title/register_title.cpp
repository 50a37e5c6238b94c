// Registration of the title screen's scripts: ours, beside the game's flows.
#include "engine/title/settings_menu.h"
#include "engine/title/title_menu.h"
#include "platform/registry.h"

namespace terminus {

// Each string is tied to a member pointer and is independent of the C++ name, so renaming a member
// leaves its string as it was. Buttons carry their handler as such a string (isPauseButton
// compares one), so a changed handler name must be changed wherever a button uses it.
void registerTitleParts(Registry& r) {
  // Play takes a string, the flow to load, and the other handlers take nothing. OpenSettings and
  // CloseSettings each use both panels.
  r.add<TitleMenu>("TitleMenu")
      .field("mainPanel", &TitleMenu::mainPanel)
      .field("settingsPanel", &TitleMenu::settingsPanel)
      .handler("Play", &TitleMenu::Play)
      .handler("OpenSettings", &TitleMenu::OpenSettings)
      .handler("CloseSettings", &TitleMenu::CloseSettings)
      .handler("Quit", &TitleMenu::Quit);

  // keyTexts is matched by position: entry i shows kActions[i], so its labels must follow that
  // order. Louder, Quieter and Rebind take a string argument, the rest none.
  r.add<SettingsMenu>("SettingsMenu")
      .field("masterText", &SettingsMenu::masterText)
      .field("musicText", &SettingsMenu::musicText)
      .field("effectsText", &SettingsMenu::effectsText)
      .field("fullscreenText", &SettingsMenu::fullscreenText)
      .field("ghostText", &SettingsMenu::ghostText)
      .field("particlesText", &SettingsMenu::particlesText)
      .field("languageText", &SettingsMenu::languageText)
      .field("captionsText", &SettingsMenu::captionsText)
      .field("windowText", &SettingsMenu::windowText)
      .field("uiScaleText", &SettingsMenu::uiScaleText)
      .field("contrastText", &SettingsMenu::contrastText)
      .field("pathsText", &SettingsMenu::pathsText)
      .field("keyTexts", &SettingsMenu::keyTexts)
      .handler("Louder", &SettingsMenu::Louder)
      .handler("Quieter", &SettingsMenu::Quieter)
      .handler("ToggleFullscreen", &SettingsMenu::ToggleFullscreen)
      .handler("ToggleGhost", &SettingsMenu::ToggleGhost)
      .handler("NextParticles", &SettingsMenu::NextParticles)
      .handler("NextLanguage", &SettingsMenu::NextLanguage)
      .handler("NextCaptions", &SettingsMenu::NextCaptions)
      .handler("NextSize", &SettingsMenu::NextSize)
      .handler("Larger", &SettingsMenu::Larger)
      .handler("Smaller", &SettingsMenu::Smaller)
      .handler("ToggleContrast", &SettingsMenu::ToggleContrast)
      .handler("Rebind", &SettingsMenu::Rebind)
      .handler("ResetKeys", &SettingsMenu::ResetKeys);
}

}  // namespace terminus
