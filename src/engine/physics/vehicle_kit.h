#pragma once
// VehicleKit: the vehicle controllers of the running scene. Before every Bullet step it
// binds each VehicleController to the body its object carries (a VehicleRig) and steps
// the rigs; once per frame (step 8) it poses their wheel objects. It hears the physics
// kit as a PhysicsObserver and lets go of every rig before the world goes.
#include <memory>
#include <vector>

#include "engine/kit.h"
#include "engine/physics/physics_kit.h"

namespace terminus {

class VehicleBodies;
class VehicleController;
class VehicleRig;

class VehicleKit : public Kit, public PhysicsObserver {
 public:
  VehicleKit();
  ~VehicleKit() override;

  void sceneStarted(Scene& scene) override;
  void frameUpdate(Scene& scene, const GameClock& clock) override;
  void sceneEnding(Scene& scene) override;

  void worldStarted(PhysicsWorld& world) override;
  void beforeStep(PhysicsWorld& world) override;
  void worldEnding(PhysicsWorld& world) override;

  /// Drive the vehicles on these bodies from now on (null: none); drops every rig.
  void useBodies(std::unique_ptr<VehicleBodies> bodies);
  /// One physics step of `dt` seconds, before the world steps: bind, then drive.
  void step(float dt);

 private:
  struct Binding {
    VehicleController* controller = nullptr;
    std::unique_ptr<VehicleRig> rig;
    bool reported = false;  // the content fault of a vehicle without wheels, once
  };
  void bind(Binding& b);

  std::unique_ptr<VehicleBodies> bodies_;
  std::vector<Binding> vehicles_;
};

}  // namespace terminus
