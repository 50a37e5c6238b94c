#pragma once
// VehicleRig: one VehicleController on Bullet: a raycast vehicle on the controller's
// chassis body. The vehicle kit steps it before every Bullet step, so the wheels' forces
// go into the velocities that step integrates.
//
// Each step it picks the controller's input source, turns the input into wheel forces
// and steer, and updates the controller's readouts; a held (kinematic) chassis ignores
// its input and keeps its wheels. Once per frame poseWheels() shows the spin, steer and
// suspension on the wheel objects.
#include <memory>
#include <vector>

#include "platform/math.h"

class btCollisionWorld;
class btRaycastVehicle;
class btRigidBody;

namespace terminus {

class VehicleBodies;
class WheelRaycaster;
struct Surface;
class SceneObject;
class VehicleController;

class VehicleRig {
 public:
  /// `controller`, `world` (where the wheel rays are cast) and `chassis` must outlive the
  /// rig. `groundMask`: the collision groups that wheels stand on. `ground`, when given,
  /// tells each wheel the surface it rolls on (its grip and rolling resistance); without
  /// it every wheel is on a hard road.
  VehicleRig(VehicleController& controller, btCollisionWorld& world, btRigidBody& chassis, int groundMask,
             const VehicleBodies* ground = nullptr);
  ~VehicleRig();
  VehicleRig(const VehicleRig&) = delete;
  VehicleRig& operator=(const VehicleRig&) = delete;

  /// One physics step of `dt` seconds, before the world steps.
  void step(float dt);

  /// Step 8: pose the wheel objects from the wheels' spin, steer and suspension.
  void poseWheels();

  VehicleController& controller() const { return controller_; }
  btRigidBody& chassis() const { return chassis_; }
  int wheelCount() const { return int(wheels_.size()); }
  /// Metres between the mean front and rear axle.
  float wheelbase() const { return wheelbase_; }

 private:
  struct Wheel {
    SceneObject* object = nullptr;  // null for a wheel given only by position
    Vec3 hubAtRest;                 // in the vehicle object's frame
    Quat restRotation;              // the wheel object's rotation in the vehicle's frame
    bool front = false;
    bool driven = false;
    const Surface* surface = nullptr;  // under the wheel at the last ray; null: a hard road
  };

  void applyTuning();
  void readSurfaces();
  void applyRollingResistance(float dt);
  void resetAfterTeleport();
  float forwardSpeedKmh() const;
  int wheelsOnGround() const;

  VehicleController& controller_;
  btRigidBody& chassis_;
  std::vector<Wheel> wheels_;
  std::unique_ptr<WheelRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  const VehicleBodies* ground_ = nullptr;
  float wheelbase_ = 0;
  int drivenCount_ = 0;
  int rearCount_ = 0;
};

}  // namespace terminus
