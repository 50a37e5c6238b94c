#pragma once
// coin: a coin of a jeep level. The player's vehicle picks it up: 10 coins go into the
// saved "TotalCoins" at once (so a level failed or left afterwards keeps them) and the
// coin vanishes.
#include "platform/scene_script.h"
#include "platform/sound_source.h"

namespace terminus {

class coin : public SceneScript {
 public:
  // Filled by the scene.
  ObjectRef Nextcoin;         ///< kept for the scene's own use; the coin never touches it
  PartRef<SoundSource> song;  ///< played when collected; it must not sit on the coin, which hides

  /// Coins a pickup is worth.
  static constexpr int32_t kValue = 10;

  void onVolumeEnter(Collider& other) override;
};

}  // namespace terminus
