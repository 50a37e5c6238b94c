#pragma once
// PassengerSitting: a seat trigger inside the bus. A known walker entering it is hidden
// together with the trigger, and the walker's seated figure is shown.
#include "platform/scene_script.h"

namespace terminus {

class PassengerSitting : public SceneScript {
 public:
  /// Seated figures, indexed by the passenger table (at least 17).
  Array<ObjectRef> passengers;

  void onVolumeEnter(Collider& other) override;
};

}  // namespace terminus
