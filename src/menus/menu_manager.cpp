#include "menus/menu_manager.h"

#include "state/first_run.h"
#include "state/saved_keys.h"
#include "state/scene_list.h"

namespace terminus {

namespace {

/// The showroom's paints, by colour button 1 to 5: the nearest floats to 0-255 / 255.
constexpr Color kPaints[] = {
    {0.9647059f, 0.13333334f, 0.13333334f, 1.0f},  // 1: 246, 34, 34
    {0.27450982f, 0.7411765f, 0.08627451f, 1.0f},  // 2: 70, 189, 22
    {0.0f, 0.54509807f, 1.0f, 1.0f},               // 3: 0, 139, 255
    {0.8235294f, 0.73333335f, 0.0f, 1.0f},         // 4: 210, 187, 0
    {0.4f, 0.7764706f, 0.80784315f, 1.0f},         // 5: 102, 198, 206
};
constexpr int kPaintCount = int(std::size(kPaints));

/// Level buttons 0 to 9 are the city levels, 10 to 19 the off-road ones.
constexpr int kFirstOffroadButton = 10;

}  // namespace

// -- opening the menu -----------------------------------------------------------------------

void MenuManager::onBegin() {
  time().setTimeScale(1);
  audio().setMasterVolume(1);
  choosePanel();
  writeBusMenuFirstValues(prefs());
  openLevelButtons();
}

// With both flags false the panels stay as the scene has them.
void MenuManager::choosePanel() {
  if (next) {
    mainMenuPanel->setActive(false);
    levelsPanel->setActive(true);
    cityPanel->setActive(false);
  } else if (nextCity) {
    levelsPanel->setActive(false);
    mainMenuPanel->setActive(false);
    cityPanel->setActive(true);
  }
}

// Only ever enables: a button the progress does not open keeps the scene's state. The city
// test runs over every button, so a city count of 11 also opens level 11.
void MenuManager::openLevelButtons() {
  const int32_t city = prefs().get(keys::kUnLockedLevelsCity);
  const int32_t offroad = prefs().get(keys::kUnLockedLevelsOffroad);
  for (int i = 0; i < levelsButtons.size(); ++i) {
    if (i < city) levelsButtons[i]->interactable = true;
    if (i >= kFirstOffroadButton && i < offroad) levelsButtons[i]->interactable = true;
  }
}

// -- the level grid, back buttons and links ---------------------------------------------------

void MenuManager::LevelSelction(int index) {
  levelNumber = index;
  audio().setMasterVolume(0);  // the level scene turns it up again
  start(LevelAds());
}

TimedSequence MenuManager::LevelAds() {
  co_await wait(0.1);

  scene().load(scenes::bus::kLevel);
}

void MenuManager::BackButtonAds() { start(waitForBackAds()); }
void MenuManager::Mback() { start(waitForBackAds()); }

TimedSequence MenuManager::waitForBackAds() {
  co_await wait(1);

  loadingPanel->setActive(false);
}

void MenuManager::Rikshaw() { links().openRole("moreGames1"); }
void MenuManager::Parking() { links().openRole("moreGames2"); }
void MenuManager::Footbal() { links().openRole("moreGames3"); }
void MenuManager::OpenURL(std::string URL) { links().open(URL); }

// -- the showroom -------------------------------------------------------------------------------

// The lock display follows the store, so an unlock shows from the next frame on.
void MenuManager::onFrame() {
  const bool unlocked = prefs().get(keys::unlockedVehicleKey(temp + 1)) == keys::kVehicleUnlocked;
  selectBtn->setActive(unlocked);
  buyBtn->setActive(!unlocked);
  lockImage->setActive(!unlocked);
}

void MenuManager::NextCar() {
  ++temp;
  if (temp >= bus.size()) temp = 0;
  showOnly(temp);
}

void MenuManager::PrevCar() {
  --temp;
  if (temp < 0) temp = bus.size() - 1;
  showOnly(temp);
}

void MenuManager::showOnly(int shown) {
  for (ObjectRef& b : bus) b->setActive(false);
  bus[shown]->setActive(true);
}

void MenuManager::ChangeColor(int index) {
  if (index < 1 || index > kPaintCount) return;
  body[temp]->color = kPaints[index - 1];
}

void MenuManager::SelectVehicle() { carSelected = temp; }

// The first bus is open from the start and is never written here.
void MenuManager::UnlockVehilceAds() {
  if (temp >= 1 && temp < keys::kBusCount) UnlockingAds(temp + 1);
}

void MenuManager::UnlockingAds(int i) {
  prefs().set(keys::unlockedVehicleKey(i), keys::kVehicleUnlocked);
  notAvialablePanel->setActive(true);
}

}  // namespace terminus
