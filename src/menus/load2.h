#pragma once
// load2: a loading screen that the scene dismisses. When the scene opens it hides
// `volumeofff`; whatever the scene binds to `wait` (a button, another binding) hides the
// loading screen.
#include "platform/scene_script.h"

namespace terminus {

class load2 : public SceneScript {
 public:
  ObjectRef loading;     ///< the loading screen
  ObjectRef volumeofff;  ///< hidden when the scene opens

  void onBegin() override;

  /// Handler: the loading is over.
  void wait();
};

}  // namespace terminus
