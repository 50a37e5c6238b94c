#include "engine/physics/vehicle_rig.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "engine/physics/vehicle_bodies.h"
#include "engine/physics/vehicle_raycaster.h"
#include "platform/autopilot.h"
#include "platform/scene.h"
#include "platform/vehicle_controller.h"

namespace terminus {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.28318530718f;

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }

// A rest pose, as the rig measures it: relative to the vehicle object.
Vec3 inVehicleFrame(const SceneObject& vehicle, Vec3 world) {
  // The conjugate of a unit rotation is its inverse, so this undoes the object's pose.
  return vehicle.rotation().conjugate() * (world - vehicle.position());
}

}  // namespace

VehicleRig::VehicleRig(VehicleController& controller, btCollisionWorld& world, btRigidBody& chassis, int groundMask,
                       const VehicleBodies* ground)
    : controller_(controller), chassis_(chassis), ground_(ground) {
  SceneObject& vehicle = controller.object();
  for (const ObjectRef& ref : controller.wheels) {
    SceneObject* w = ref.get();
    if (!w) continue;  // the loader's check names the empty entry
    wheels_.push_back({w, inVehicleFrame(vehicle, w->position()),
                       (vehicle.rotation().conjugate() * w->rotation()).normalized()});
  }
  if (wheels_.empty())
    for (Vec3 p : controller.wheelPositions) wheels_.push_back({nullptr, p, Quat{}});

  // Front wheels are those ahead of the middle of the wheelbase; they steer.
  float minZ = 0, maxZ = 0;
  if (!wheels_.empty()) {
    auto [lo, hi] = std::minmax_element(wheels_.begin(), wheels_.end(),
                                        [](const Wheel& a, const Wheel& b) { return a.hubAtRest.z < b.hubAtRest.z; });
    minZ = lo->hubAtRest.z;
    maxZ = hi->hubAtRest.z;
  }
  float midZ = 0.5f * (minZ + maxZ);
  float frontZ = 0, rearZ = 0;
  int fronts = 0;
  for (Wheel& w : wheels_) {
    w.front = maxZ - minZ > 0.01f && w.hubAtRest.z > midZ;
    w.driven = w.front ? controller.driveFront : controller.driveRear;
    drivenCount_ += w.driven;
    rearCount_ += !w.front;
    if (w.front) {
      frontZ += w.hubAtRest.z;
      ++fronts;
    } else {
      rearZ += w.hubAtRest.z;
    }
  }
  if (fronts > 0 && rearCount_ > 0) wheelbase_ = frontZ / float(fronts) - rearZ / float(rearCount_);

  raycaster_ = std::make_unique<WheelRaycaster>(world, chassis, groundMask);
  btRaycastVehicle::btVehicleTuning tuning;
  vehicle_ = std::make_unique<btRaycastVehicle>(tuning, &chassis, raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z, as the scene's axes

  // Wheel points are measured on the object; the body's frame may sit elsewhere (a centre
  // of mass lowered below the object's origin), so carry them into the body's frame.
  btTransform objectPose(toBt(vehicle.rotation()), toBt(vehicle.position()));
  btTransform objectInBody = chassis.getCenterOfMassTransform().inverse() * objectPose;
  btVector3 down = objectInBody.getBasis() * btVector3(0, -1, 0);
  btVector3 axle = objectInBody.getBasis() * btVector3(-1, 0, 0);
  for (const Wheel& w : wheels_) {
    btVector3 top = objectInBody * toBt(w.hubAtRest + Vec3::up() * controller.suspensionRestLength);
    vehicle_->addWheel(top, down, axle, controller.suspensionRestLength, controller.wheelRadius, tuning, w.front);
  }
  applyTuning();
  vehicle_->resetSuspension();
  chassis.forceActivationState(DISABLE_DEACTIVATION);
}

VehicleRig::~VehicleRig() = default;

void VehicleRig::applyTuning() {
  const VehicleController& c = controller_;
  float k = std::max(c.suspensionStiffness, 0.0f);
  float critical = 2.0f * std::sqrt(k);  // Bullet's spring and dampers are per kg of chassis
  float mass = chassis_.getInvMass() > 0 ? float(1.0 / chassis_.getInvMass()) : 0.0f;
  // Bullet clips each wheel's spring at 6000 N by default, far below a bus's weight.
  float maxForce = 6.0f * mass * kGravity / float(std::max(wheelCount(), 1));
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    btWheelInfo& w = vehicle_->getWheelInfo(i);
    w.m_suspensionStiffness = k;
    w.m_wheelsDampingRelaxation = c.suspensionDamping * critical;
    w.m_wheelsDampingCompression = c.suspensionCompression * critical;
    w.m_maxSuspensionTravelCm = std::max(c.suspensionTravel, 0.0f) * 100.0f;
    w.m_suspensionRestLength1 = std::max(c.suspensionRestLength, 0.0f);
    w.m_wheelsRadius = std::max(c.wheelRadius, 0.01f);
    const Surface* surface = wheels_[size_t(i)].surface;
    w.m_frictionSlip = std::max(c.frictionSlip, 0.0f) * (surface ? surface->grip : 1.0f);
    w.m_rollInfluence = std::clamp(c.rollInfluence, 0.0f, 1.0f);
    w.m_maxSuspensionForce = std::max(maxForce, 6000.0f);
  }
}

void VehicleRig::readSurfaces() {
  const Surface* most = nullptr;
  int mostCount = 0;
  const auto& hits = raycaster_->hits();
  for (int i = 0; i < wheelCount(); ++i) {
    const btWheelInfo::RaycastInfo& ray = vehicle_->getWheelInfo(i).m_raycastInfo;
    const Surface*& surface = wheels_[size_t(i)].surface;
    // A wheel in the air keeps the grip it last had, so it lands as it left.
    if (ray.m_isInContact && ground_ && hits.size() == size_t(wheelCount()))
      surface = &ground_->surfaceUnder(hits[size_t(i)], fromBt(ray.m_contactPointWS));
    controller_.recordWheelContact(i, ray.m_isInContact, fromBt(ray.m_contactPointWS),
                                   surface ? surface->spray : Spray::None);
    if (!ray.m_isInContact || !surface) continue;
    int count = 0;
    for (int k = 0; k < wheelCount(); ++k)
      count += vehicle_->getWheelInfo(k).m_raycastInfo.m_isInContact && wheels_[size_t(k)].surface == surface;
    if (count > mostCount) {
      most = surface;
      mostCount = count;
    }
  }
  controller_.recordSurface(most ? most->name : std::string());
}

// Soft ground holds every wheel in contact back by its share of the load: a force against
// the motion along the ground, never more than stops the vehicle in this step.
void VehicleRig::applyRollingResistance(float dt) {
  btScalar force = 0;
  for (int i = 0; i < wheelCount(); ++i) {
    const btWheelInfo& w = vehicle_->getWheelInfo(i);
    const Surface* surface = wheels_[size_t(i)].surface;
    if (w.m_raycastInfo.m_isInContact && surface && surface->resistance > 0)
      force += surface->resistance * std::max<btScalar>(w.m_wheelsSuspensionForce, 0);
  }
  if (force <= 0 || chassis_.getInvMass() <= 0) return;
  btVector3 v = chassis_.getLinearVelocity();
  v.setY(0);
  btScalar speed = v.length();
  if (speed < btScalar(1e-3)) return;
  btScalar impulse = std::min<btScalar>(force * dt, speed / chassis_.getInvMass());
  chassis_.applyCentralImpulse(-v / speed * impulse);
}

// A written pose is a jump, not motion, so speed, suspension, spin and steering from the old place
// must not carry over into the next drive.
void VehicleRig::resetAfterTeleport() {
  chassis_.setLinearVelocity(btVector3(0, 0, 0));
  chassis_.setAngularVelocity(btVector3(0, 0, 0));
  chassis_.clearForces();
  vehicle_->resetSuspension();
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    btWheelInfo& w = vehicle_->getWheelInfo(i);
    w.m_rotation = 0;
    w.m_deltaRotation = 0;
    w.m_steering = 0;
    w.m_engineForce = 0;
    w.m_brake = 0;
  }
  controller_.resetSteering();
}

float VehicleRig::forwardSpeedKmh() const {
  // Column 2 of the basis is the body's +Z axis in world space, its forward direction. 10 m/s
  // along it reads 36, and reversing reads negative.
  btVector3 forward = chassis_.getWorldTransform().getBasis().getColumn(2);
  return float(chassis_.getLinearVelocity().dot(forward)) * 3.6f;
}

int VehicleRig::wheelsOnGround() const {
  int n = 0;
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) n += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
  return n;
}

void VehicleRig::step(float dt) {
  VehicleController& c = controller_;
  if (!c.activeAndEnabled() || !chassis_.isInWorld() || wheels_.empty()) return;
  if (c.takePoseWritten()) resetAfterTeleport();
  bool held = chassis_.isStaticOrKinematicObject();
  float speed = held ? 0.0f : forwardSpeedKmh();

  // The input source, in the order the controller documents.
  VehicleInput in;
  VehicleInputSource source = VehicleInputSource::Code;
  Autopilot* pilot = c.object().tryPart<Autopilot>();
  if (pilot && pilot->enabled()) {
    source = VehicleInputSource::Autopilot;
    const btTransform& t = chassis_.getWorldTransform();
    AutopilotView view{fromBt(t.getOrigin()), fromBt(t.getBasis().getColumn(2)), speed, held, wheelbase_,
                       c.maxSteerAngle};
    in = pilot->drive(view, dt);
  } else if (c.playerControlled) {
    source = VehicleInputSource::Player;
    if (Scene* sc = c.object().scene()) in = keyboardVehicleInput(sc->runtime().input());
  } else {
    in = c.input;
  }

  if (held) {
    c.recordHeld();
    c.recordMotion(0, wheelsOnGround(), source);
    return;
  }
  if (chassis_.getActivationState() != DISABLE_DEACTIVATION) chassis_.forceActivationState(DISABLE_DEACTIVATION);

  applyTuning();
  DriveCommand cmd = c.drive(in, speed, dt);
  float steer = cmd.steerAngle * kDegToRad;
  float drive = drivenCount_ > 0 ? cmd.driveForce / float(drivenCount_) : 0.0f;
  // Bullet's brake is an impulse limit per step and wheel, not a force.
  float brake = cmd.brake / float(wheelCount()) * dt;
  float rearBrake = rearCount_ > 0 ? cmd.rearBrake / float(rearCount_) * dt : 0.0f;
  for (int i = 0; i < wheelCount(); ++i) {
    const Wheel& w = wheels_[size_t(i)];
    // A tyre pushes or holds back no more than its grip allows on what it stands on (its
    // friction times its load at the last step); Bullet limits the push only while the
    // wheel also slides sideways, so a locked wheel on mud would stop as on a dry road.
    const btWheelInfo& info = vehicle_->getWheelInfo(i);
    float load = float(info.m_wheelsSuspensionForce);
    float traction = load > 0 ? float(info.m_frictionSlip) * load : std::numeric_limits<float>::max();
    float push = w.driven ? std::clamp(drive, -traction, traction) : 0.0f;
    float hold = std::min(brake + (w.front ? 0.0f : rearBrake), traction * dt);
    vehicle_->setSteeringValue(w.front ? steer : 0.0f, i);
    vehicle_->applyEngineForce(push, i);
    vehicle_->setBrake(hold, i);
  }
  raycaster_->clearHits();
  vehicle_->updateVehicle(dt);
  readSurfaces();
  applyRollingResistance(dt);
  for (int i = 0; i < wheelCount(); ++i) {
    // Keep the spin angle small so it keeps its precision on a long drive.
    btWheelInfo& info = vehicle_->getWheelInfo(i);
    info.m_rotation = std::fmod(info.m_rotation, btScalar(kTwoPi));
  }

  btVector3 v = chassis_.getLinearVelocity();
  btScalar v2 = v.length2();
  if (c.drag > 0 && v2 > 1e-6) {
    // Never more than stops the body in this step.
    btScalar impulse = std::min<btScalar>(c.drag * v2 * dt, std::sqrt(v2) / chassis_.getInvMass());
    chassis_.applyCentralImpulse(-v.normalized() * impulse);
  }

  c.recordMotion(forwardSpeedKmh(), wheelsOnGround(), source);
}

void VehicleRig::poseWheels() {
  if (!controller_.activeAndEnabled()) return;
  SceneObject& vehicle = controller_.object();
  Vec3 origin = vehicle.position();
  Quat turn = vehicle.rotation();
  for (int i = 0; i < wheelCount(); ++i) {
    const Wheel& w = wheels_[size_t(i)];
    if (!w.object) continue;
    const btWheelInfo& info = vehicle_->getWheelInfo(i);
    // Positive when the spring is longer than at rest, which lowers the hub: a length of 0.4
    // against a rest of 0.3 puts it 0.1 m down. A compressed spring raises it.
    float stretch = float(info.m_raycastInfo.m_suspensionLength - info.getSuspensionRestLength());
    Vec3 hub = w.hubAtRest - Vec3::up() * stretch;
    // Rolling forward turns the wheel's top toward +Z: a positive turn about +X.
    Quat local = Quat::axisAngle(Vec3::up(), float(info.m_steering) * kRadToDeg) *
                 Quat::axisAngle(Vec3::right(), float(info.m_rotation) * kRadToDeg) * w.restRotation;
    // The local turn applies the rest rotation first, then the spin, then the steering, so a
    // steered wheel still spins about its own axle; the vehicle's pose then carries it into the
    // world.
    w.object->setPose(origin + turn * hub, turn * local);
  }
}

}  // namespace terminus
