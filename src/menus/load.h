#pragma once
// Load: a timed loading screen. When the scene opens it sets the time scale to 1 (a scene
// left frozen still loads) and 4 s of game time later hides `loading` and shows `main`.
#include "platform/scene_script.h"

namespace terminus {

class Load : public SceneScript {
 public:
  ObjectRef loading;  ///< the loading screen
  ObjectRef main;     ///< the panel shown when loading is over

  void onBegin() override;

  /// The loading screen's time: 2 s, 2 s more, then the main panel.
  TimedSequence wait();
  using SceneScript::wait;  // the sequence's own waits
};

}  // namespace terminus
