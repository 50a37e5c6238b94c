#pragma once
// PhysicsKit: the Bullet bridge in the frame. One PhysicsWorld per running scene, made at
// sceneStarted and destroyed at sceneEnding (trigger pairs restart with each scene). At
// each fixed step of kPhysicsStep game time (none at time scale 0):
//
//   1 sync      kinematic bodies, bodiless colliders and volumes follow their objects
//   2 observers beforeStep (vehicle controllers apply their inputs)
//   3 simulate  one Bullet step of 0.02 s
//   4 write     dynamic bodies write their pose back to their objects
//   5 observers afterStep
//   6 triggers  overlaps diffed with the last step: exits, enters, stays, then delivered
//
// Movers that carry a body advance in their own kit's fixedStep, which runs before this.
#include <memory>
#include <vector>

#include "engine/kit.h"
#include "engine/physics/step_budget.h"
#include "engine/physics/trigger_stats.h"

namespace terminus {

class Logger;
class PhysicsWorld;

/// Systems built on the world (vehicle controllers) hear when it is made, around every
/// step, and before it goes. Observers outlive the kit's scenes (register once).
class PhysicsObserver {
 public:
  virtual ~PhysicsObserver() = default;
  /// Every physics part of the scene is bound (bodies exist, none is in the world yet).
  virtual void worldStarted(PhysicsWorld& world) { (void)world; }
  /// After the sync, before Bullet steps.
  virtual void beforeStep(PhysicsWorld& world) { (void)world; }
  /// After the write-back, before trigger events are delivered.
  virtual void afterStep(PhysicsWorld& world) { (void)world; }
  /// The world is about to be destroyed: drop everything that points into it.
  virtual void worldEnding(PhysicsWorld& world) { (void)world; }
};

class PhysicsKit : public Kit {
 public:
  PhysicsKit();
  ~PhysicsKit() override;

  void sceneStarted(Scene& scene) override;
  void fixedStep(Scene& scene) override;
  void sceneEnding(Scene& scene) override;

  /// The running scene's world, or null between scenes. Valid until sceneEnding.
  PhysicsWorld* world() const { return world_.get(); }
  void addObserver(PhysicsObserver& observer) { observers_.push_back(&observer); }
  /// Trigger events counted since the kit was made (all scenes).
  const TriggerStats& triggerStats() const { return stats_; }
  /// Where a step over its budget is said (once per scene, module PHYSICS); `clock` is
  /// the step budget's clock (tests drive it; empty: the steady clock).
  void setStepGuard(Logger* log, StepBudget::Clock clock = {}) {
    log_ = log;
    budget_ = StepBudget(std::move(clock));
  }

 private:
  std::unique_ptr<PhysicsWorld> world_;
  std::vector<PhysicsObserver*> observers_;
  TriggerStats stats_;
  Logger* log_ = nullptr;
  StepBudget budget_;
};

}  // namespace terminus
