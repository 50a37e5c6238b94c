/*
 * Play and then ModeActive step through the panels, each hiding the current one before showing the
 * next. LevelSelection ignores the number it is given, and the sound handlers set the master
 * volume to 0 or 1.
 */
#include "menus/mainmenumanager.h"

#include "state/scene_list.h"

namespace terminus {

void mainmenumanager::Play() {
  MainMenu->setActive(false);
  Mode->setActive(true);
}

void mainmenumanager::ModeActive() {
  Mode->setActive(false);
  LevelSelectionPanal->setActive(true);
}

void mainmenumanager::LevelSelection(int) { scene().load(scenes::jeep::kShop); }
void mainmenumanager::SoundOff() { audio().setMasterVolume(0); }
void mainmenumanager::SoundOn() { audio().setMasterVolume(1); }
void mainmenumanager::carracing() { links().openRole("racingGame"); }
void mainmenumanager::carparking() { links().openRole("parkingGame"); }

}  // namespace terminus
