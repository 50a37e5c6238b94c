/*
 * The choice is stored before the timed sequence starts, and the sequence resets the time scale
 * first so its waits run at normal speed.
 */
#include "menus/level_selection.h"

#include "state/scene_list.h"

namespace terminus {

void LevelSelection::onBegin() { time().setTimeScale(1); }

void LevelSelection::Setlevelnumber(int i) {
  levelnumber = i;
  panal->setActive(true);
  start(LevelSelectionAds());
}

TimedSequence LevelSelection::LevelSelectionAds() {
  time().setTimeScale(1);
  co_await wait(2);
  co_await wait(1);
  scene().load(scenes::jeep::kFirst);
}

}  // namespace terminus
