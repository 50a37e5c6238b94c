#pragma once
// rainstop: a volume the player's vehicle drives through to switch `rainstopp` (the rain)
// off if it is on and on if it is off; its own active flag is what is tested. Every entry
// of a collider tagged "Player" toggles it again; anything else is ignored.
#include "platform/scene_script.h"

namespace terminus {

class rainstop : public SceneScript {
 public:
  ObjectRef rainstopp;

  void onVolumeEnter(Collider& other) override;
};

}  // namespace terminus
