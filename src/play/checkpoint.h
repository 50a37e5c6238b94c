#pragma once
// checkpoint: one gate of a jeep level's checkpoint chain. The scene starts with the first
// gate shown and the others hidden; passing a gate hides it and shows the next, so exactly
// one is live at a time and they can only be passed in order.
#include <cstdint>

#include "platform/scene_script.h"
#include "platform/sound_source.h"
#include "platform/text_label.h"

namespace terminus {

class checkpoint : public SceneScript {
 public:
  // Filled by the scene.
  ObjectRef NextcheckPoint;   ///< the next gate of the chain, shown when this one is passed
  PartRef<TextLabel> num;     ///< receives `value` when this gate is passed
  int32_t value = 0;
  PartRef<SoundSource> Song;  ///< played when passed; it must not sit on the gate, which hides

  /// The player's vehicle (tag "Player") passes the gate; anything else drives through.
  void onVolumeEnter(Collider& other) override;
};

}  // namespace terminus
