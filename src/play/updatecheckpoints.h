#pragma once
// updatecheckpoints: writes a number the scene gives it on a label, every frame (the level's
// checkpoint count, for example).
#include <cstdint>

#include "platform/scene_script.h"
#include "platform/text_label.h"

namespace terminus {

class updatecheckpoints : public SceneScript {
 public:
  int32_t i = 0;  ///< set in the scene; never changed by code
  PartRef<TextLabel> checkpoints;

  void onFrame() override;
};

}  // namespace terminus
