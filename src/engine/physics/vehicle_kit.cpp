/*
 * Pairs each vehicle controller of the scene with a rig on Bullet's world and drives those rigs.
 * The pairings last from scene start to scene end, but a rig exists only while its body does, so
 * it is checked again before every step. Frame updates then read the rigs' latest wheel state.
 */
#include "engine/physics/vehicle_kit.h"

#include <BulletDynamics/Dynamics/btDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/physics/vehicle_bodies.h"
#include "engine/physics/vehicle_rig.h"
#include "platform/scene.h"
#include "platform/vehicle_controller.h"

namespace terminus {

VehicleKit::VehicleKit() = default;
VehicleKit::~VehicleKit() = default;

void VehicleKit::sceneStarted(Scene& scene) {
  vehicles_.clear();
  // Scenes never gain parts once built, so the list made here lasts the scene.
  for (SceneObject* o : scene.objectsInOrder())
    for (auto& p : o->parts())
      if (auto* c = dynamic_cast<VehicleController*>(p.get())) vehicles_.push_back({c, nullptr, false});
}

void VehicleKit::sceneEnding(Scene&) { vehicles_.clear(); }

void VehicleKit::worldStarted(PhysicsWorld& world) { useBodies(physicsWorldBodies(world)); }
void VehicleKit::beforeStep(PhysicsWorld&) { step(toSeconds(kPhysicsStep)); }
void VehicleKit::worldEnding(PhysicsWorld&) { useBodies(nullptr); }

void VehicleKit::useBodies(std::unique_ptr<VehicleBodies> bodies) {
  // Rigs hold references into the old world and a plain pointer to the old bodies source, so they
  // must go before that source is replaced.
  for (Binding& b : vehicles_) b.rig.reset();
  bodies_ = std::move(bodies);
}

void VehicleKit::bind(Binding& b) {
  btDynamicsWorld* world = bodies_ ? bodies_->world() : nullptr;
  btRigidBody* body = world ? bodies_->bodyOf(b.controller->object()) : nullptr;
  // A vanished or replaced body drops the rig, since the rig refers to one particular chassis. A
  // body merely out of the world keeps the rig it has.
  if (b.rig && (!body || &b.rig->chassis() != body)) b.rig.reset();
  // A body out of the world (its object hidden) has no pose to measure the wheels from.
  if (b.rig || !body || !body->isInWorld()) return;
  if (b.controller->wheels.empty() && b.controller->wheelPositions.empty()) {
    if (!b.reported) reportContentFault("vehicle '" + b.controller->object().path() + "' has no wheels");
    b.reported = true;
    return;
  }
  b.rig = std::make_unique<VehicleRig>(*b.controller, *world, *body, bodies_->groundMask(), bodies_.get());
}

void VehicleKit::step(float dt) {
  for (Binding& b : vehicles_) {
    bind(b);
    if (b.rig) b.rig->step(dt);
  }
}

void VehicleKit::frameUpdate(Scene&, const GameClock&) {
  for (Binding& b : vehicles_)
    if (b.rig) b.rig->poseWheels();
}

}  // namespace terminus
