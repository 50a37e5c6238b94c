#pragma once
// drop: a trigger that lets a held physics object fall (a rock over the track) when the
// player's vehicle drives in. The trigger stays: every later entry releases the object
// again, which changes nothing once it is falling.
#include "platform/scene_script.h"

namespace terminus {

class drop : public SceneScript {
 public:
  /// The object released; it carries a RigidBody that starts kinematic.
  ObjectRef rocktro;

  void onVolumeEnter(Collider& other) override;
};

}  // namespace terminus
