#include "engine/host.h"

#include "engine/kits/animation_kit.h"
#include "engine/kits/camera_kit.h"
#include "engine/kits/guidance_kit.h"
#include "engine/kits/lamps_kit.h"
#include "engine/kits/mover_kit.h"
#include "engine/kits/particle_kit.h"
#include "engine/memory_prefs_store.h"
#include "engine/physics/physics_kit.h"
#include "engine/physics/vehicle_kit.h"
#include "engine/sound_kit.h"

namespace terminus {

void registerPlatformParts(Registry& r);
void registerKitParts(Registry& r);
void registerPhysicsParts(Registry& r);
void registerVehicleParts(Registry& r);
void registerTitleParts(Registry& r);

void registerEngineParts(Registry& r) {
  registerPlatformParts(r);
  registerKitParts(r);
  registerPhysicsParts(r);
  registerVehicleParts(r);
  registerTitleParts(r);
}

Host::Host(HostOptions options) : prefs_(std::move(options.prefs)) {
  registerEngineParts(registry_);
  if (options.registerGame) options.registerGame(registry_);
  if (!prefs_) prefs_ = std::make_unique<MemoryPrefsStore>();
  engine_ = std::make_unique<Engine>(registry_, *prefs_, log_);
  if (!options.sceneCache.empty()) {
    sceneCache_ = std::make_unique<SceneCache>(options.sceneCache);
    engine_->setSceneCache(sceneCache_.get());
  }
  if (options.withKits) {
    // Kits run in this order at each fixed step and frame update. Movers that carry a
    // body advance before physics syncs kinematic bodies.
    kits_.push_back(std::make_unique<MoverKit>());
    kits_.push_back(std::make_unique<PhysicsKit>());
    kits_.push_back(std::make_unique<VehicleKit>());  // drives inside each physics step, poses wheels per frame
    kit<PhysicsKit>()->addObserver(*kit<VehicleKit>());
    kit<PhysicsKit>()->setStepGuard(&log_);
    kits_.push_back(std::make_unique<SoundKit>());
    kits_.push_back(std::make_unique<CameraKit>());  // after movers: rigs follow where targets are now
    kit<CameraKit>()->usePhysics(kit<PhysicsKit>());  // cameras keep out of static colliders
    kits_.push_back(std::make_unique<AnimationKit>());
    kits_.push_back(std::make_unique<LampsKit>());  // after the vehicles and movers moved
    kits_.push_back(std::make_unique<ParticleKit>());
    kits_.push_back(std::make_unique<GuidanceKit>());  // last: reads where everything ended up
  }
  for (auto& k : kits_) engine_->addKit(*k);
}

Host::~Host() {
  engine_->shutdown();
  engine_.reset();
}

}  // namespace terminus
