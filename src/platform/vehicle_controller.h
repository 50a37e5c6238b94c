#pragma once
// VehicleController: turns a rigid body into a car, bus or jeep driven on raycast wheels.
// It sits on the object that carries the vehicle's RigidBody, tag and main collider; the
// vehicle kit drives it once per physics step and poses its wheel objects once per frame.
//
// Input comes, each physics step, from the first of: an enabled Autopilot on the same
// object, the player's keys (playerControlled), or `input` as code last wrote it. A held
// vehicle (its body kinematic) ignores every input; released, it drives on from where it
// stands. Writing the vehicle's pose (a teleport) resets its wheels and velocity.
//
// Tuning fields default to the bus preset; JeepController starts from the jeep preset.
// Forces are tuned for the preset's chassis mass (presetMass), which the RigidBody holds.
#include <string>
#include <utility>
#include <vector>

#include "platform/assets.h"
#include "platform/part.h"
#include "platform/refs.h"
#include "platform/vehicle_input.h"

namespace terminus {

enum class VehiclePreset { Bus, Jeep };

/// Chassis mass in kg that a preset's forces are tuned for.
float presetMass(VehiclePreset preset);

/// What the controller asks of the wheels for one physics step.
struct DriveCommand {
  float driveForce = 0;  ///< N at the road, shared by the driven wheels; negative reverses
  float brake = 0;       ///< N of braking shared by every wheel
  float rearBrake = 0;   ///< N of extra braking shared by the rear wheels (handbrake)
  float steerAngle = 0;  ///< degrees of the front wheels, positive to the right
};

class VehicleController : public Part {
 public:
  VehicleController();

  // -- tuning ---------------------------------------------------------------------------
  float engineForce = 0;            ///< N at the road at full throttle (all driven wheels)
  float brakeForce = 0;             ///< N at full brake (all wheels)
  float handbrakeForce = 0;         ///< N on the rear wheels with the handbrake on
  float rollingResistance = 0;      ///< N that slows a vehicle rolling with no pedal pressed
  float drag = 0;                   ///< N per (m/s)^2 of air drag
  float topSpeed = 0;               ///< km/h forward; the engine fades out just below it
  float reverseTopSpeed = 0;        ///< km/h backward
  float maxSteerAngle = 0;          ///< degrees of the front wheels at full lock
  float steerSpeed = 0;             ///< degrees per second the front wheels turn toward the input
  float wheelRadius = 0;            ///< m
  float suspensionRestLength = 0;   ///< m of spring between the chassis and a resting hub
  float suspensionTravel = 0;       ///< m the hub may move each way from rest
  float suspensionStiffness = 0;    ///< spring rate per kg of chassis, (N/m)/kg
  float suspensionDamping = 0;      ///< fraction of critical damping while extending
  float suspensionCompression = 0;  ///< fraction of critical damping while compressing
  float frictionSlip = 0;           ///< tyre grip, as a friction coefficient
  float rollInfluence = 0;          ///< 0: cornering never rolls the body; 1: fully
  bool driveFront = false;          ///< the engine drives the front wheels
  bool driveRear = true;            ///< the engine drives the rear wheels
  /// Wheel objects below the vehicle; each one's pose at the start is its hub at rest. The
  /// front ones (ahead of the middle of the wheelbase) steer.
  Array<ObjectRef> wheels;
  /// Hub centres at rest in the vehicle's own frame, used when there are no wheel objects.
  Array<Vec3> wheelPositions;

  // -- driving --------------------------------------------------------------------------
  /// Read the player's keys each physics step (when no enabled Autopilot drives).
  bool playerControlled = false;
  /// The input that code sets when neither the player nor an autopilot drives.
  VehicleInput input;

  /// Overwrite every tuning field with a preset, wheelPositions included (its default
  /// layout); wheel objects and inputs stay.
  void applyPreset(VehiclePreset preset);

  // -- readouts (updated every physics step) ---------------------------------------------
  /// km/h along the vehicle's forward axis; negative when rolling backward.
  float speedKmh() const { return speedKmh_; }
  /// -1..1: throttle that reaches the engine after holds, handbrake and brake-to-reverse.
  float throttleInEffect() const { return throttle_; }
  /// 0..1: brake pedal in effect.
  float brakeInEffect() const { return brake_; }
  /// -1..1: the front wheels' angle as a fraction of maxSteerAngle.
  float steerInEffect() const { return maxSteerAngle > 0 ? steerAngle_ / maxSteerAngle : 0; }
  /// Degrees of the front wheels now, positive to the right.
  float steerAngle() const { return steerAngle_; }
  /// The body is kinematic: the vehicle stands and ignores its input.
  bool held() const { return held_; }
  int wheelsOnGround() const { return wheelsOnGround_; }
  /// The source that drove the last physics step.
  VehicleInputSource source() const { return source_; }
  /// The surface under most of the wheels in contact ("Mud", "Grass"; empty: a hard road
  /// or no wheel down), from the asset manifest's surfaces.
  const std::string& surface() const { return surface_; }
  /// Where each wheel touches the ground now, and what it throws up there, by wheel index.
  struct WheelContact {
    bool down = false;  ///< in contact this step
    Vec3 point;         ///< world, m (where it last touched, when not down)
    Spray spray = Spray::None;
  };
  const std::vector<WheelContact>& wheelContacts() const { return contacts_; }

  // -- engine side -----------------------------------------------------------------------
  /// One physics step of `dt` seconds at `speedKmh`: the wheel command for `in`. Moves the
  /// front wheels toward the asked angle at steerSpeed and records what is in effect.
  DriveCommand drive(VehicleInput in, float speedKmh, float dt);
  /// The vehicle is held: nothing is in effect, the wheels keep their angle.
  void recordHeld();
  void recordMotion(float speedKmh, int wheelsOnGround, VehicleInputSource source);
  void recordSurface(const std::string& name) {
    if (name != surface_) surface_ = name;
  }
  void recordWheelContact(int wheel, bool down, Vec3 point, Spray spray) {
    if (wheel < 0) return;
    if (size_t(wheel) >= contacts_.size()) contacts_.resize(size_t(wheel) + 1);
    WheelContact& c = contacts_[size_t(wheel)];
    c.down = down;
    if (down) c.point = point, c.spray = spray;
  }
  /// Forget the steering angle (a teleport).
  void resetSteering() { steerAngle_ = 0; }
  /// True once after code wrote the object's pose (a teleport).
  bool takePoseWritten() { return std::exchange(poseWritten_, false); }

 protected:
  void onPoseWritten() override { poseWritten_ = true; }

 private:
  float speedKmh_ = 0;
  float throttle_ = 0;
  float brake_ = 0;
  float steerAngle_ = 0;
  int wheelsOnGround_ = 0;
  VehicleInputSource source_ = VehicleInputSource::Code;
  std::string surface_;
  std::vector<WheelContact> contacts_;
  bool held_ = false;
  bool poseWritten_ = false;
};

/// The same controller, starting from the jeep's tuning.
class JeepController : public VehicleController {
 public:
  JeepController() { applyPreset(VehiclePreset::Jeep); }
};

}  // namespace terminus
