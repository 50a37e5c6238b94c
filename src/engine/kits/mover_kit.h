#pragma once
// MoverKit: advances every PathMover of the running scene. Movers whose object carries a
// RigidBody advance at each fixed step by kPhysicsStep, before the physics kit syncs
// kinematic bodies (so a vehicle on a path collides where it is); all others once per
// frame in step 8, by the frame's scaled time. Both walk in scene order.
#include <vector>

#include "engine/kit.h"

namespace terminus {

class PathMover;
class SceneObject;

class MoverKit : public Kit {
 public:
  void sceneStarted(Scene& scene) override;
  void fixedStep(Scene& scene) override;
  void frameUpdate(Scene& scene, const GameClock& clock) override;
  void sceneEnding(Scene& scene) override;

  /// Whether movers on this object advance in the physics step (it carries a RigidBody).
  static bool carriesBody(const SceneObject& object);

 private:
  std::vector<PathMover*> stepped_;  // advance in fixedStep
  std::vector<PathMover*> framed_;   // advance in frameUpdate
};

}  // namespace terminus
