/*
 * The controller list is built once at scene start and emptied at scene end, because its raw
 * pointers must not outlive the scene that holds the parts.
 */
#include "engine/kits/animation_kit.h"

#include "engine/fault_log.h"
#include "engine/kits/scene_parts.h"
#include "platform/anim_controller.h"

namespace terminus {

void AnimationKit::sceneStarted(Scene& scene) { controllers_ = scenePartsOf<AnimController>(scene); }

void AnimationKit::frameUpdate(Scene&, const GameClock& clock) {
  FaultScope scope(currentFaultLog(), nullptr, "AnimController");
  double dt = clock.deltaTime();
  for (AnimController* c : controllers_) c->update(dt);
}

void AnimationKit::sceneEnding(Scene&) { controllers_.clear(); }

}  // namespace terminus
