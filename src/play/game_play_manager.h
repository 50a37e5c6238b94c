#pragma once
// GamePlayManager: sets up a bus level when the level scene loads (sky, environment, the
// chosen bus and the level's own objects, the spawn point, extra scenery) and serves the
// level's buttons: pause, resume, restart, next, home, sound, the rate prompt and links.
// The trigger volume on its own object is the fail volume: the player's bus entering it
// fails the level.
#include "platform/assets.h"
#include "platform/scene_script.h"
#include "platform/sound_source.h"

namespace terminus {

class GamePlayManager : public SceneScript {
 public:
  // Filled by the scene, in declared order.
  ObjectRef gameObj;  ///< switched on at wake
  ObjectRef player;   ///< replaced at begin by the first active object tagged "Player"
  ObjectRef gameplayPanel;
  ObjectRef failPanel;
  ObjectRef city;
  ObjectRef offRoad;
  ObjectRef mainCamera;  ///< placed on the spawn point with the bus
  ObjectRef extra1;
  ObjectRef extra2;
  ObjectRef extra3;
  Array<ObjectRef> levels;  ///< level number - 1; each object's pose is its spawn point
  Array<ObjectRef> buses;   ///< the six buses by vehicle choice, all hidden in the scene
  AssetRef<Material> skyboxOffroad;
  AssetRef<Material> skyboxCity;  ///< also levels 10 and 20
  /// Optional: each level's own sky (level number - 1), its time of day; a level without
  /// one keeps the city or off-road sky.
  Array<AssetRef<Material>> skies;
  PartRef<SoundSource> gamePlayMusic;
  ObjectRef Loadingpause;
  ObjectRef pausepenal;
  ObjectRef ratepenal;
  ObjectRef secobj;  ///< switched on at wake for levels 11 and above

  void onWake() override;
  void onBegin() override;
  void onVolumeEnter(Collider& other) override;

  // Button handlers.
  void Pause();
  void Resume();
  void Restart();
  void Next();
  void Home();
  void changeSound();
  void Rate();
  void Noo();
  void OpenURL(std::string URL);
  /// Reached only through a delayed call by this name, 2 s after Pause.
  void PauseAds();

  TimedSequence LevelFail();
  TimedSequence MLoadLevel();
  TimedSequence LoadLevel();

  /// Presses of the sound button, from 1: odd plays the music, even stops it.
  int32_t temp = 1;

 private:
  void chooseEnvironment(int level);
  void showExtras(int level);
  void clearTimerSignals();
};

}  // namespace terminus
