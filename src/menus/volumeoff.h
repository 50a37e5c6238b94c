#pragma once
// volumeoff: the two master-volume buttons. The master volume is engine-wide and outlives
// the scene: muted stays muted until some script sets it again.
#include "platform/scene_script.h"

namespace terminus {

class volumeoff : public SceneScript {
 public:
  ObjectRef volumeOff;  ///< not used by the logic

  /// Handler: master volume 0.
  void volumeofF();
  /// Handler: master volume 1.
  void volumeon();
};

}  // namespace terminus
