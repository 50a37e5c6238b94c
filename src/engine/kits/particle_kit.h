#pragma once
// ParticleKit: the small particles of the running scene, moved once per frame in step 8 by
// the frame's scaled time. Wheels that roll faster than a walk on a ground whose surface
// sprays throw up dust, mud or splashes behind them; a jeep at full throttle smokes from
// its exhaust; each ParticleEmitter gives off its kind while it is active. At most
// kBudget particles live at once (times the density): past it new ones are not made, so
// the cost of a frame has a ceiling. A density of 0 makes none and clears the rest.
//
// Nothing here reads the wall clock or a shared random source: the kit's own sequence,
// restarted with each scene, places every particle, so a frame is the same on every run.
#include <cstdint>
#include <vector>

#include "engine/kit.h"
#include "platform/assets.h"
#include "platform/math.h"
#include "platform/particle_emitter.h"

namespace terminus {

class VehicleController;

struct Particle {
  Vec3 position, velocity;
  float age = 0, life = 1;  // s
  float size = 0.3f;        // m across at birth
  float grow = 0;           // m more across by the end of its life
  Color color;
  ParticleKind kind = ParticleKind::Dust;
};

class ParticleKit : public Kit {
 public:
  static constexpr int kBudget = 600;

  /// 1: full, 0.5: reduced (half as many, half the budget), 0: none.
  void setDensity(float density);
  float density() const { return density_; }
  const std::vector<Particle>& particles() const { return particles_; }

  void sceneStarted(Scene& scene) override;
  void frameUpdate(Scene& scene, const GameClock& clock) override;
  void sceneEnding(Scene& scene) override;

 private:
  void emitFromWheels(VehicleController& v, float dt, size_t source);
  void emitSmoke(VehicleController& v, float dt, size_t source);
  /// Makes `rate` per second for `dt` seconds of `kind` from source slot `source`.
  void emit(size_t source, float rate, float dt, ParticleKind kind, Vec3 at, Vec3 velocity, float spread);
  void spawn(ParticleKind kind, Vec3 at, Vec3 velocity);
  float random();  // 0..1
  float signedRandom() { return 2 * random() - 1; }

  std::vector<VehicleController*> vehicles_;
  std::vector<ParticleEmitter*> emitters_;
  std::vector<float> owed_;  // particles due but not yet made, per source
  std::vector<Particle> particles_;
  float density_ = 1;
  uint32_t seed_ = 1;
};

/// The surface spray's particles, by name of the look.
ParticleKind sprayKind(Spray spray);

}  // namespace terminus
