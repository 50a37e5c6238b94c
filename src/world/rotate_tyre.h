#pragma once
// RotateTyre: a traffic vehicle's wheel. While enabled it turns its object 15 degrees about
// the object's own right (x) axis every rendered frame. Frame time is not applied, so the
// wheel turns faster at higher frame rates and keeps turning at time scale 0. The vehicle's
// NewTraffic switches it off while the vehicle stands.
#include "platform/scene_script.h"

namespace terminus {

class RotateTyre : public SceneScript {
 public:
  void onFrame() override;
};

}  // namespace terminus
