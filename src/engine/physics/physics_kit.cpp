/*
 * Ties one physics world to the running scene, ignoring steps and endings that come for a
 * different scene or when no world exists.
 */
#include "engine/physics/physics_kit.h"

#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "platform/scene.h"

namespace terminus {

// Defined here, where PhysicsWorld is a complete type, as the unique_ptr member needs to delete
// it.
PhysicsKit::PhysicsKit() = default;

PhysicsKit::~PhysicsKit() = default;

void PhysicsKit::sceneStarted(Scene& scene) {
  world_ = std::make_unique<PhysicsWorld>(scene, stats_);
  budget_.restart();
  for (auto* o : observers_) o->worldStarted(*world_);
}

void PhysicsKit::fixedStep(Scene& scene) {
  if (!world_ || &world_->scene() != &scene) return;
  budget_.begin();
  world_->step(observers_);
  if (auto took = budget_.end(); took && log_)
    log_->warning("PHYSICS", "a physics step of scene '" + scene.name() + "' took " + std::to_string(int(*took * 1000)) +
                                 " ms (the budget is " + std::to_string(int(kPhysicsStepBudget * 1000)) + " ms) with " +
                                 std::to_string(world_->bodyCount()) + " bodies; the game goes on");
}

void PhysicsKit::sceneEnding(Scene& scene) {
  if (!world_ || &world_->scene() != &scene) return;
  // Observers go first, while the world they point into still exists; only then is it unbound and
  // destroyed.
  for (auto* o : observers_) o->worldEnding(*world_);
  world_->unbind();
  world_.reset();
}

}  // namespace terminus
