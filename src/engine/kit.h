#pragma once
// Kit: an engine system that the frame loop drives at fixed points (physics and
// triggers, movers, animation, the chase camera, sound). Kits keep no pointers into a
// scene past sceneEnding().
#include "platform/game_clock.h"

namespace terminus {

class Scene;

class Kit {
 public:
  virtual ~Kit() = default;
  /// A new scene was built and is about to wake.
  virtual void sceneStarted(Scene& scene) { (void)scene; }
  /// Step 3, once per fixed step of kPhysicsStep game time: sync, simulate, report triggers.
  virtual void fixedStep(Scene& scene) { (void)scene; }
  /// Step 8, once per frame, after the scripts' hooks and sequences.
  virtual void frameUpdate(Scene& scene, const GameClock& clock) { (void)scene, (void)clock; }
  /// The scene is about to be destroyed (its scripts have had onHidden).
  virtual void sceneEnding(Scene& scene) { (void)scene; }
};

}  // namespace terminus
