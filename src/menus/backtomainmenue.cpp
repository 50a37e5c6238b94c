/*
 * Requests the menu scene with the master volume at 0, then sets it to 1, whatever it was before.
 */
#include "menus/backtomainmenue.h"

#include "state/scene_list.h"

namespace terminus {

void backtomainmenue::play() {
  carselection->setActive(true);
  audio().setMasterVolume(0);
  scene().load(scenes::jeep::kMainMenu);
  audio().setMasterVolume(1);
}

void backtomainmenue::carparking() { links().openRole("parkingGame"); }
void backtomainmenue::carracing() { links().openRole("racingGame"); }

}  // namespace terminus
