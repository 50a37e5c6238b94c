#include "engine/kits/mover_kit.h"

#include "engine/fault_log.h"
#include "engine/kits/scene_parts.h"
#include "platform/path_mover.h"
#include "platform/rigid_body.h"

namespace terminus {

bool MoverKit::carriesBody(const SceneObject& object) {
  // Kinematic or not: a body held later (the bus at a stop) or released keeps its mover in
  // step with the simulation either way.
  return object.tryPart<RigidBody>() != nullptr;
}

void MoverKit::sceneStarted(Scene& scene) {
  stepped_.clear();
  framed_.clear();
  for (PathMover* m : scenePartsOf<PathMover>(scene)) {
    (carriesBody(m->object()) ? stepped_ : framed_).push_back(m);
    if (m->autoStart) m->start();
  }
}

void MoverKit::fixedStep(Scene&) {
  FaultScope scope(currentFaultLog(), nullptr, "PathMover");
  for (PathMover* m : stepped_) m->advance(toSeconds(kPhysicsStep));
}

void MoverKit::frameUpdate(Scene&, const GameClock& clock) {
  FaultScope scope(currentFaultLog(), nullptr, "PathMover");
  double dt = clock.deltaTime();
  for (PathMover* m : framed_) m->advance(dt);
}

void MoverKit::sceneEnding(Scene&) {
  stepped_.clear();
  framed_.clear();
}

}  // namespace terminus
