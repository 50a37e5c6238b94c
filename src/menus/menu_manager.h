#pragma once
// MenuManager: the bus menu. When the scene opens it shows the panel a level's Next asked
// for, writes the first-run progress, and makes pressable the level buttons that the saved
// progress opens; a level button starts that level. It also runs the showroom: stepping
// through the six buses, painting, unlocking and selecting the one to drive, with the
// shown bus's lock display kept in step with the store every frame.
#include "platform/assets.h"
#include "platform/scene_script.h"
#include "platform/ui_button.h"
#include "state/menu_manager_state.h"

namespace terminus {

class MenuManager : public SceneScript, public MenuManagerState {
 public:
  // Filled by the scene, in declared order.
  Array<AssetRef<Material>> body;  ///< body material of each bus, by bus index
  ObjectRef mainMenuPanel;
  ObjectRef levelsPanel;  ///< opened on return from an off-road level
  ObjectRef cityPanel;    ///< opened on return from a city level
  ObjectRef mainCamera;   ///< not used by the menu's code
  ObjectRef selectBtn;
  ObjectRef buyBtn;
  ObjectRef lockImage;
  ObjectRef notAvialablePanel;  ///< shown once a bus is unlocked; its own button closes it
  ObjectRef loadingPanel;       ///< hidden 1 s after a back button
  Array<ObjectRef> bus;         ///< the showroom's buses, by bus index
  Array<PartRef<UiButton>> levelsButtons;  ///< button i starts level i + 1

  void onBegin() override;
  void onFrame() override;

  // Button handlers: the level grid, back buttons and links.
  void LevelSelction(int index);
  void BackButtonAds();
  void Mback();
  void Rikshaw();
  void Parking();
  void Footbal();
  void OpenURL(std::string URL);
  // Button handlers: the showroom.
  void NextCar();
  void PrevCar();
  void ChangeColor(int index);
  void SelectVehicle();
  void UnlockVehilceAds();

  TimedSequence LevelAds();
  TimedSequence waitForBackAds();

 private:
  void choosePanel();
  void openLevelButtons();
  void showOnly(int shown);
  /// Unlocks bus number `i` (1-based) for good.
  void UnlockingAds(int i);
};

}  // namespace terminus
