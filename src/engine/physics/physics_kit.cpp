/*
 * Owns the running scene's PhysicsWorld: builds it before observers hear of it, steps it only for
 * its own scene, and drops it once they have let go.
 */
#include "engine/physics/physics_kit.h"

#include "engine/physics/physics_world.h"

namespace terminus {

PhysicsKit::PhysicsKit() = default;

PhysicsKit::~PhysicsKit() = default;

void PhysicsKit::sceneStarted(Scene& scene) {
  world_ = std::make_unique<PhysicsWorld>(scene, stats_);
  for (auto* o : observers_) o->worldStarted(*world_);
}

void PhysicsKit::fixedStep(Scene& scene) {
  if (world_ && &world_->scene() == &scene) world_->step(observers_);
}

void PhysicsKit::sceneEnding(Scene& scene) {
  if (!world_ || &world_->scene() != &scene) return;
  for (auto* o : observers_) o->worldEnding(*world_);
  // The parts lose their links before the world is destroyed.
  world_->unbind();
  world_.reset();
}

}  // namespace terminus
