#pragma once
// DropPassengers: on a seated figure; hides its own object when a known walker (other
// than "Civilian_Male01") comes out through it.
#include "platform/scene_script.h"

namespace terminus {

class DropPassengers : public SceneScript {
 public:
  void onVolumeEnter(Collider& other) override;
};

}  // namespace terminus
