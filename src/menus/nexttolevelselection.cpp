/*
 * Hides the main menu under a loading overlay, then opens the level panel from a timed sequence;
 * the other handlers load the shop, follow links or close the prompt.
 */
#include "menus/nexttolevelselection.h"

#include "state/scene_list.h"

namespace terminus {

void nexttolevelselection::play() {
  mainmeue->setActive(false);
  loadingPanel->setActive(true);
  start(Home_Next_Ads());
}

TimedSequence nexttolevelselection::Home_Next_Ads() {
  // Comes before the waits, which run in game time and would stall at scale 0.
  time().setTimeScale(1);
  co_await wait(2);
  co_await wait(2);
  loadingPanel->setActive(false);
  levelselection->setActive(true);
}

void nexttolevelselection::LevelSelection(int) { scene().load(scenes::jeep::kShop); }

void nexttolevelselection::rateus() {
  links().openRole("jeepRate");
  img->setActive(false);
}

void nexttolevelselection::Not() { img->setActive(false); }
void nexttolevelselection::carparking() { links().openRole("parkingGame"); }
void nexttolevelselection::carracing() { links().openRole("racingGame"); }

}  // namespace terminus
