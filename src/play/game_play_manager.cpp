/*
 * Scene objects, panels, time scale and volume are all driven from the state classes. onWake and
 * onBegin turn the level number and bus choice in MenuManagerState into one set of active objects,
 * and the button handlers then work on that set. Leaving goes through scene(): Restart reloads at
 * once, while Next and Home clear the clock's signals, set the menu's flags and load the menu from
 * a timed sequence.
 */
#include "play/game_play_manager.h"

#include "platform/box_collider.h"
#include "platform/rigid_body.h"
#include "play/level_sets.h"
#include "state/menu_manager_state.h"
#include "state/passengers_controller_state.h"
#include "state/saved_keys.h"
#include "state/scene_list.h"
#include "state/timer_state.h"

namespace terminus {

namespace {
int level() { return MenuManagerState::levelNumber; }
}  // namespace

// -- set-up -------------------------------------------------------------------------------

void GamePlayManager::onWake() {
  gameObj->setActive(true);
  if (level() > 10) secobj->setActive(true);
}

void GamePlayManager::onBegin() {
  time().setTimeScale(1);
  audio().setMasterVolume(1);
  for (ObjectRef& l : levels) l->setActive(false);
  chooseEnvironment(level());

  const int bus = MenuManagerState::carSelected;
  // The range test keeps the index inside `buses`, which registration.cpp requires to hold at
  // least kBusCount entries. The bus must be on before the search by tag below.
  if (bus >= 0 && bus < keys::kBusCount) buses[bus]->setActive(true);
  // Level numbers start at 1, so level 1 uses levels[0]; the number must lie in 1 to
  // levels.size().
  ObjectRef spawn = levels[level() - 1];
  spawn->setActive(true);

  // Only the chosen bus is active, so it is the one found.
  player = findWithTag("Player");
  player->setPosition(spawn->position());
  player->setRotation(spawn->rotation());
  mainCamera->setPosition(spawn->position());
  mainCamera->setRotation(spawn->rotation());

  showExtras(level());
  audio().setMasterVolume(1);
}

// Level 9 gets the city alone, 10 and 20 the city sky with both environments, 11 to 19 the
// off-road set.
void GamePlayManager::chooseEnvironment(int level) {
  if (level < 10) {
    scene().setSkyMaterial(skyboxCity.get());
    city->setActive(true);
    offRoad->setActive(false);
  } else if (level == 10 || level == 20) {
    scene().setSkyMaterial(skyboxCity.get());
    city->setActive(true);
    offRoad->setActive(true);
  } else {
    scene().setSkyMaterial(skyboxOffroad.get());
    city->setActive(false);
    offRoad->setActive(true);
  }
  // Runs last so that a level's own sky replaces the one set above. The size test comes before the
  // index, so an empty or short `skies` keeps the default; level 12 reads skies[11].
  if (level >= 1 && level <= skies.size() && skies[level - 1]) scene().setSkyMaterial(skies[level - 1].get());
}

// Each group is only ever switched on, by its own list of levels.
void GamePlayManager::showExtras(int level) {
  // Levels 1 to 20 each fall in exactly one extra group; level 17, for example, shows extra3 and
  // the rate prompt.
  if (levelset::extra1(level)) extra1->setActive(true);
  if (levelset::extra2(level)) extra2->setActive(true);
  if (levelset::extra3(level)) extra3->setActive(true);
  if (levelset::ratePrompt(level)) ratepenal->setActive(true);
}

// -- failing ------------------------------------------------------------------------------

void GamePlayManager::onVolumeEnter(Collider& other) {
  if (other.object().tag() == "Player") start(LevelFail());
}

// Play goes on for 1.5 s before the panels change. Being kinematic holds the bus, so switching its
// box collider off does not let it drop.
TimedSequence GamePlayManager::LevelFail() {
  co_await wait(1.5);

  gameplayPanel->setActive(false);
  failPanel->setActive(true);
  audio().setMasterVolume(0);
  player->part<RigidBody>().setKinematic(true);
  player->part<BoxCollider>().setEnabled(false);
  co_await wait(0.5);
}

// -- pause --------------------------------------------------------------------------------

void GamePlayManager::Pause() {
  Loadingpause->setActive(true);
  // The game keeps running behind the loading panel until PauseAds freezes it.
  invoke("PauseAds", 2);
}

void GamePlayManager::PauseAds() {
  pausepenal->setActive(true);
  Loadingpause->setActive(false);
  audio().setMasterVolume(0);
  time().setTimeScale(0);
}

void GamePlayManager::Resume() {
  audio().setMasterVolume(1);
  time().setTimeScale(1);
  pausepenal->setActive(false);
}

// -- leaving the level ------------------------------------------------------------------------

// A completed level leaves the clock's signal at 2 and `stop` set; the next level's clock
// would stand still without this.
void GamePlayManager::clearTimerSignals() {
  TimerState::stop = false;
  TimerState::GameOverChecker = 0;
}

void GamePlayManager::Restart() {
  clearTimerSignals();
  // The level number is untouched, so the same level returns, and onBegin puts time scale and
  // volume back to 1.
  scene().reload();
}

void GamePlayManager::Next() {
  clearTimerSignals();
  // Exactly one flag is set: level 10 gives nextCity, level 11 gives next.
  MenuManagerState::nextCity = level() <= 10;
  MenuManagerState::next = level() > 10;
  start(MLoadLevel());
}

void GamePlayManager::Home() {
  clearTimerSignals();
  MenuManagerState::nextCity = false;
  MenuManagerState::next = false;
  start(LoadLevel());
}

TimedSequence GamePlayManager::MLoadLevel() {
  // wait counts game time, so at the time scale of 0 left by PauseAds it would never end.
  time().setTimeScale(1);
  co_await wait(1);

  scene().load(scenes::bus::kMenu);
}

TimedSequence GamePlayManager::LoadLevel() {
  time().setTimeScale(1);
  co_await wait(1);

  co_await wait(1);

  scene().load(scenes::bus::kMenu);
}

// -- sound and links --------------------------------------------------------------------------

void GamePlayManager::changeSound() {
  // The parity is read before the increment: the first press sees 1 and plays, the second sees 2
  // and stops.
  if (temp % 2 != 0) {
    gamePlayMusic->play();
    PassengersControllerState::sound = true;
  } else {
    gamePlayMusic->stop();
    PassengersControllerState::sound = false;
  }
  ++temp;
}

void GamePlayManager::Rate() {
  links().openRole("thisGame");
  ratepenal->setActive(false);
}

void GamePlayManager::Noo() { ratepenal->setActive(false); }

void GamePlayManager::OpenURL(std::string URL) { links().open(URL); }

}  // namespace terminus
