/*
 * Turns pedal and steering input into the forces and steering angle for one physics step, using
 * tuning copied from a preset. drive() cleans the input, settles which pedal wins, computes the
 * forces, then moves the steering angle, which carries over from step to step. It also stores the
 * pedals in effect for the readouts, while recordMotion() stores the measured speed and wheel
 * contact. recordHeld() takes the place of drive()'s bookkeeping for a held vehicle.
 */
#include "platform/vehicle_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene_object.h"

namespace terminus {

namespace {

// Each preset in one place, tuned headless on flat ground and a 20 degree slope with the
// preset's mass on the body (see tests/unit/test_vehicle_handling.cpp).
struct Preset {
  // Not copied by applyPreset; presetMass() hands it out, because the mass lives on the RigidBody.
  float mass;
  float engineForce, brakeForce, handbrakeForce, rollingResistance, drag;
  float topSpeed, reverseTopSpeed, maxSteerAngle, steerSpeed;
  float wheelRadius, restLength, travel, stiffness, damping, compression, frictionSlip, rollInfluence;
  bool driveFront, driveRear;
  Vec3 frontRight, rearRight;  // hub centres at rest; the left side mirrors them
};

// Forces only make sense against the mass: 16500 N on 11000 kg is 1.5 m/s^2 at full throttle, and
// 66000 N of brake is 6 m/s^2.
constexpr Preset kBus{.mass = 11000,
                      .engineForce = 16500,
                      .brakeForce = 66000,
                      .handbrakeForce = 40000,
                      .rollingResistance = 1100,
                      .drag = 4.0f,
                      .topSpeed = 70,
                      .reverseTopSpeed = 15,
                      .maxSteerAngle = 35,
                      .steerSpeed = 70,
                      .wheelRadius = 0.5f,
                      .restLength = 0.35f,
                      .travel = 0.25f,
                      .stiffness = 24,
                      .damping = 0.45f,
                      .compression = 0.35f,
                      .frictionSlip = 1.1f,
                      .rollInfluence = 0.08f,
                      .driveFront = false,
                      .driveRear = true,
                      .frontRight = {1.05f, -1.15f, 3.4f},
                      .rearRight = {1.05f, -1.15f, -2.6f}};
constexpr Preset kJeep{.mass = 1600,
                       .engineForce = 8500,
                       .brakeForce = 16000,
                       .handbrakeForce = 9000,
                       .rollingResistance = 150,
                       .drag = 0.45f,
                       .topSpeed = 100,
                       .reverseTopSpeed = 25,
                       .maxSteerAngle = 35,
                       .steerSpeed = 140,
                       .wheelRadius = 0.4f,
                       .restLength = 0.35f,
                       .travel = 0.25f,
                       .stiffness = 30,
                       .damping = 0.45f,
                       .compression = 0.35f,
                       .frictionSlip = 1.4f,
                       .rollInfluence = 0.15f,
                       .driveFront = true,
                       .driveRear = true,
                       .frontRight = {0.8f, -0.55f, 1.35f},
                       .rearRight = {0.8f, -0.55f, -1.35f}};

const Preset& presetOf(VehiclePreset p) { return p == VehiclePreset::Jeep ? kJeep : kBus; }

// 1 up to 90% of the limit, fading linearly to 0 at the limit: the vehicle tops out
// there instead of creeping past it.
float engineFade(float speed, float limit) {
  // A limit of 0 or less gives no drive and avoids dividing by zero. With a limit of 70, a speed
  // of 66.5 gives 3.5 / 7 = 0.5.
  if (limit <= 0) return 0;
  return std::clamp((limit - speed) / (0.1f * limit), 0.0f, 1.0f);
}

}  // namespace

float presetMass(VehiclePreset preset) { return presetOf(preset).mass; }

// Runs before JeepController's own constructor body, which then overwrites every bus value.
VehicleController::VehicleController() { applyPreset(VehiclePreset::Bus); }

void VehicleController::applyPreset(VehiclePreset preset) {
  const Preset& p = presetOf(preset);
  engineForce = p.engineForce;
  brakeForce = p.brakeForce;
  handbrakeForce = p.handbrakeForce;
  rollingResistance = p.rollingResistance;
  drag = p.drag;
  topSpeed = p.topSpeed;
  reverseTopSpeed = p.reverseTopSpeed;
  maxSteerAngle = p.maxSteerAngle;
  steerSpeed = p.steerSpeed;
  wheelRadius = p.wheelRadius;
  suspensionRestLength = p.restLength;
  suspensionTravel = p.travel;
  suspensionStiffness = p.stiffness;
  suspensionDamping = p.damping;
  suspensionCompression = p.compression;
  frictionSlip = p.frictionSlip;
  rollInfluence = p.rollInfluence;
  driveFront = p.driveFront;
  driveRear = p.driveRear;
  Vec3 fr = p.frontRight, rr = p.rearRight;
  // Order is front left, front right, rear left, rear right; negating x mirrors each right hub.
  wheelPositions = {{-fr.x, fr.y, fr.z}, fr, {-rr.x, rr.y, rr.z}, rr};
}

// Speed is in km/h and signed, negative when rolling backward; dt is in seconds.
DriveCommand VehicleController::drive(VehicleInput in, float speed, float dt) {
  in = clampedVehicleInput(in);
  DriveCommand cmd;
  float throttle = in.throttle;
  float brake = in.brake;
  // Pressing against the direction of travel brakes until the vehicle (nearly) stands;
  // only then does the same pedal drive it the other way.
  constexpr float kStandingKmh = 1.0f;
  if ((throttle < 0 && speed > kStandingKmh) || (throttle > 0 && speed < -kStandingKmh)) {
    // The stronger of the two pedals counts: at 30 km/h, throttle -0.6 with brake 0.2 brakes at
    // 0.6, which is 39600 N for the bus.
    brake = std::max(brake, std::fabs(throttle));
    throttle = 0;
  }
  // Comes after the pedal conversion, so pressing against the motion still brakes all wheels while
  // the handbrake adds its force at the rear.
  if (in.handbrake) {
    throttle = 0;
    cmd.rearBrake = handbrakeForce;
  }
  // Any brake cuts the engine, so the two never work against each other.
  if (brake > 0) throttle = 0;

  // The throttle's sign carries into the force. Reverse passes -speed, so the fade sees backward
  // motion as a positive speed against reverseTopSpeed.
  if (throttle > 0) cmd.driveForce = engineForce * throttle * engineFade(speed, topSpeed);
  else if (throttle < 0) cmd.driveForce = engineForce * throttle * engineFade(-speed, reverseTopSpeed);
  cmd.brake = brakeForce * brake;
  // Applies only when coasting, and with the handbrake on it adds to the rear brake.
  if (throttle == 0 && brake == 0) cmd.brake = rollingResistance;

  float target = in.steer * maxSteerAngle;
  // The bus turns its wheels 70 degrees per second, so a step of 0.02 s moves them at most 1.4
  // degrees and full lock of 35 takes 25 steps. A negative steerSpeed counts as 0, which keeps the
  // clamp's bounds in order.
  float maxTurn = std::max(steerSpeed, 0.0f) * dt;
  steerAngle_ += std::clamp(target - steerAngle_, -maxTurn, maxTurn);
  cmd.steerAngle = steerAngle_;

  // Tuning that code set to nonsense at run time (the loader checks scene values) must
  // not reach the simulation: the vehicle then only rolls.
  if (!std::isfinite(cmd.driveForce) || !std::isfinite(cmd.brake) || !std::isfinite(cmd.rearBrake) ||
      !std::isfinite(cmd.steerAngle)) {
    reportContentFault("vehicle '" + object().path() + "' has a tuning value that is not a number");
    cmd = {};
    // The angle is carried into the next step, so a NaN left here would spoil every later command
    // even after the tuning was corrected.
    steerAngle_ = 0;
  }

  throttle_ = throttle;
  brake_ = brake;
  held_ = false;
  return cmd;
}

// The steering angle, wheel contact count and input source keep their last values; the next
// drive() clears held_.
void VehicleController::recordHeld() {
  throttle_ = 0;
  brake_ = 0;
  speedKmh_ = 0;
  held_ = true;
}

void VehicleController::recordMotion(float speed, int onGround, VehicleInputSource src) {
  speedKmh_ = speed;
  wheelsOnGround_ = onGround;
  source_ = src;
}

}  // namespace terminus
