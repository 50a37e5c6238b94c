#pragma once
// levelmanagar1: starts a jeep level and serves its panel buttons. At begin it switches on
// the vehicle chosen in the shop (RotateBus.selectedCar) and the objects of the level
// chosen in the level selection (LevelSelection.levelnumber), puts the vehicle on that
// level's spawn point and the chase camera behind it.
//
//   Next      level + 1, then the jeep level again 4 s later (game time, at normal speed);
//             on the last level it goes back to the level selection instead
//   MainMenu  sound on, the main menu 4 s later
//   Restart   normal speed, sound on, the same level again at once
//   Pause     a thousandth of normal speed, no sound, the pause panel
//   Resume    normal speed and sound, the pause panel hidden
//   SoundOff  / SoundOn: as Pause / Resume, without touching the panel
#include <cstdint>

#include "platform/assets.h"
#include "platform/scene_script.h"

namespace terminus {

class levelmanagar1 : public SceneScript {
 public:
  // Filled by the scene, in declared order.
  Array<ObjectRef> levels;      ///< one tree per jeep level (level number - 1), all hidden
  Array<ObjectRef> levelspos1;  ///< one spawn point per level, same indexing
  ObjectRef pausepannal;
  ObjectRef car1;               ///< the vehicle in play; set at begin
  ObjectRef chaserig;           ///< carries the ChaseCamera
  Array<ObjectRef> Jeeps;       ///< the shop's vehicles, by its vehicle index, all hidden
  /// Optional: each level's sky (level number - 1), its time of day; a level without one
  /// keeps the scene's sky.
  Array<AssetRef<Material>> skies;

  void onBegin() override;

  /// Normal speed, then scene `scene` of the jeep build 4 seconds of game time later.
  TimedSequence Home_Next_Ads(int32_t scene);

  void Next();
  void MainMenu();
  void Restart();
  void Pause();
  void Resume();
  void SoundOff();
  void SoundOn();

  static constexpr double kPausedTimeScale = 0.001;
  static constexpr float kCameraDistance = 8.5f;
  static constexpr float kCameraHeight = 5.5f;

 private:
  /// The highest level number the scene can set up.
  int lastLevel() const { return levels.size() < levelspos1.size() ? levels.size() : levelspos1.size(); }
};

}  // namespace terminus
