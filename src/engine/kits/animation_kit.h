#pragma once
// AnimationKit: updates every AnimController of the running scene once per frame in
// step 8, in scene order, by the frame's scaled time.
#include <vector>

#include "engine/kit.h"

namespace terminus {

class AnimController;

class AnimationKit : public Kit {
 public:
  void sceneStarted(Scene& scene) override;
  void frameUpdate(Scene& scene, const GameClock& clock) override;
  void sceneEnding(Scene& scene) override;

 private:
  std::vector<AnimController*> controllers_;
};

}  // namespace terminus
