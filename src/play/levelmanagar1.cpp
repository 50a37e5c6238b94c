/*
 * Carries the player's choices from one scene to the next through RotateBusState and
 * LevelSelectionState. onBegin reads both to build the level, and Next raises levelnumber before
 * loading the same scene, so the following onBegin builds the new level. Next and MainMenu leave
 * through the delayed Home_Next_Ads, while Restart loads directly.
 */
#include "play/levelmanagar1.h"

#include "platform/chase_camera.h"
#include "state/level_selection_state.h"
#include "state/rotate_bus_state.h"
#include "state/scene_list.h"

namespace terminus {

void levelmanagar1::onBegin() {
  car1 = Jeeps[RotateBusState::selectedCar];
  car1->setActive(true);
  time().setTimeScale(1);
  audio().setMasterVolume(1);

  // From here `level` is a zero-based index shared by levels, skies and levelspos1: level number 3
  // gives 2.
  const int level = LevelSelectionState::levelnumber - 1;
  levels[level]->setActive(true);
  if (level >= 0 && level < skies.size() && skies[level]) scene().setSkyMaterial(skies[level].get());
  car1->setPosition(levelspos1[level]->position());
  car1->setEulerAngles(levelspos1[level]->eulerAngles());

  ChaseCamera& chase = chaserig->part<ChaseCamera>();
  chase.setTarget(*car1);
  // The rig copies the vehicle's pose, so this must follow the move to the spawn point.
  chaserig->setPosition(car1->position());
  chaserig->setEulerAngles(car1->eulerAngles());
  chase.setDistance(kCameraDistance);
  chase.setHeight(kCameraHeight);
}

TimedSequence levelmanagar1::Home_Next_Ads(int32_t scene) {
  // The waits count game time: at the paused scale of 0.001 these 4 seconds would last 4000.
  time().setTimeScale(1);
  co_await wait(2);
  co_await wait(2);
  this->scene().load(scene);
}

void levelmanagar1::Next() {
  // Past the last level there is nothing to set up: back to the level selection.
  if (LevelSelectionState::levelnumber >= lastLevel()) {
    start(Home_Next_Ads(scenes::jeep::kLevelSelection));
    return;
  }
  LevelSelectionState::levelnumber += 1;
  start(Home_Next_Ads(scenes::jeep::kLevel));
}

void levelmanagar1::MainMenu() {
  audio().setMasterVolume(1);
  start(Home_Next_Ads(scenes::jeep::kMainMenu));
}

void levelmanagar1::Restart() {
  time().setTimeScale(1);
  audio().setMasterVolume(1);
  scene().load(scenes::jeep::kLevel);
}

void levelmanagar1::Pause() {
  time().setTimeScale(kPausedTimeScale);
  audio().setMasterVolume(0);
  pausepannal->setActive(true);
}

void levelmanagar1::Resume() {
  time().setTimeScale(1);
  audio().setMasterVolume(1);
  pausepannal->setActive(false);
}

void levelmanagar1::SoundOff() {
  time().setTimeScale(kPausedTimeScale);
  audio().setMasterVolume(0);
}

void levelmanagar1::SoundOn() {
  time().setTimeScale(1);
  audio().setMasterVolume(1);
}

}  // namespace terminus
