#include "engine/kits/particle_kit.h"

#include <algorithm>
#include <cmath>

#include "engine/kits/scene_parts.h"
#include "platform/vehicle_controller.h"

namespace terminus {

namespace {

struct Look {
  float life, size, grow;
  float gravity;  // m/s^2 down; negative rises
  float drag;     // share of the speed lost per second
  Color color;
};

// By ParticleKind.
constexpr Look kLooks[kParticleKinds] = {
    {1.2f, 0.45f, 1.0f, -0.3f, 1.6f, {0.80f, 0.70f, 0.52f, 0.42f}},  // dust: a slow tan cloud
    {0.9f, 0.22f, 0.0f, 9.8f, 0.3f, {0.30f, 0.21f, 0.13f, 1.00f}},  // mud: heavy brown clods
    {0.7f, 0.30f, 0.3f, 9.8f, 0.5f, {0.82f, 0.91f, 1.00f, 0.75f}},  // splash: white water
    {1.2f, 0.3f, 0.8f, -0.6f, 1.2f, {0.34f, 0.34f, 0.36f, 0.40f}},   // smoke: grey puffs
    {3.0f, 0.20f, 0.0f, 2.0f, 1.0f, {1, 1, 1, 1}},                   // confetti: colour per piece
};
constexpr Color kConfetti[] = {{0.95f, 0.2f, 0.25f, 1}, {0.2f, 0.6f, 0.95f, 1}, {1.0f, 0.85f, 0.15f, 1},
                               {0.3f, 0.85f, 0.35f, 1}, {0.9f, 0.35f, 0.85f, 1}};

constexpr float kSprayFrom = 6;     // km/h: slower wheels throw nothing
constexpr float kSprayFull = 40;    // km/h: at this speed and above, the full rate
constexpr float kSprayRate = 10;    // particles per second per wheel at full rate
constexpr float kSmokeRate = 8;     // particles per second at full throttle
constexpr float kFullThrottle = 0.9f;
constexpr size_t kSlotsPerVehicle = 8;  // up to seven wheels, then the exhaust

}  // namespace

ParticleKind sprayKind(Spray spray) {
  switch (spray) {
    case Spray::Mud: return ParticleKind::Mud;
    case Spray::Splash: return ParticleKind::Splash;
    default: return ParticleKind::Dust;
  }
}

void ParticleKit::setDensity(float density) {
  density_ = std::isfinite(density) ? std::clamp(density, 0.0f, 1.0f) : 1.0f;
  if (density_ == 0) particles_.clear();
}

void ParticleKit::sceneStarted(Scene& scene) {
  vehicles_ = scenePartsOf<VehicleController>(scene);
  emitters_ = scenePartsOf<ParticleEmitter>(scene);
  particles_.clear();
  particles_.reserve(kBudget);
  owed_.clear();
  seed_ = 1;
}

void ParticleKit::sceneEnding(Scene&) {
  vehicles_.clear();
  emitters_.clear();
  particles_.clear();
}

float ParticleKit::random() {
  // A small xorshift: the same sequence on every machine.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return float(seed_ >> 8) / float(1 << 24);
}

void ParticleKit::spawn(ParticleKind kind, Vec3 at, Vec3 velocity) {
  if (int(particles_.size()) >= int(float(kBudget) * density_)) return;
  const Look& look = kLooks[int(kind)];
  Particle p;
  p.position = at;
  p.velocity = velocity;
  p.life = look.life * (0.75f + 0.5f * random());
  p.size = look.size * (0.8f + 0.4f * random());
  p.grow = look.grow;
  p.kind = kind;
  p.color = kind == ParticleKind::Confetti ? kConfetti[int(random() * 4.999f)] : look.color;
  particles_.push_back(p);
}

void ParticleKit::emit(size_t source, float rate, float dt, ParticleKind kind, Vec3 at, Vec3 velocity, float spread) {
  if (owed_.size() <= source) owed_.resize(source + 1, 0);
  float& owed = owed_[source];
  owed += rate * density_ * dt;
  for (; owed >= 1; owed -= 1) {
    Vec3 jitter{signedRandom() * spread, random() * spread * 0.5f, signedRandom() * spread};
    Vec3 offset{signedRandom() * 0.2f, 0, signedRandom() * 0.2f};
    spawn(kind, at + offset, velocity + jitter);
  }
}

void ParticleKit::emitFromWheels(VehicleController& v, float dt, size_t source) {
  const auto& contacts = v.wheelContacts();
  const float speed = std::fabs(v.speedKmh());
  const float share = std::clamp((speed - kSprayFrom) / (kSprayFull - kSprayFrom), 0.0f, 1.0f);
  const Vec3 back = v.object().rotation() * -Vec3::forward();
  for (size_t w = 0; w < contacts.size() && w + 1 < kSlotsPerVehicle; ++w) {
    const auto& c = contacts[w];
    const size_t slot = source + w;
    if (!c.down || c.spray == Spray::None || share <= 0) continue;
    // Thrown back and up, faster the faster the wheel turns.
    Vec3 velocity = back * (0.12f * speed / 3.6f * (v.speedKmh() < 0 ? -1.0f : 1.0f)) + Vec3{0, 1.2f + 1.5f * share, 0};
    emit(slot, kSprayRate * share, dt, sprayKind(c.spray), c.point + Vec3{0, 0.1f, 0}, velocity, 0.8f);
  }
}

void ParticleKit::emitSmoke(VehicleController& v, float dt, size_t source) {
  const size_t slot = source + kSlotsPerVehicle - 1;
  if (!dynamic_cast<JeepController*>(&v) || v.throttleInEffect() < kFullThrottle || v.held()) return;
  // Behind the rear axle, a little above the hubs.
  float rear = 0, hub = 0;
  for (Vec3 w : v.wheelPositions) rear = std::min(rear, w.z), hub = w.y;
  Vec3 at = v.object().position() + v.object().rotation() * Vec3{0.45f, hub + 0.1f, rear - 0.9f};
  emit(slot, kSmokeRate, dt, ParticleKind::Smoke, at, v.object().rotation() * Vec3{0, 0.6f, -1.0f}, 0.3f);
}

void ParticleKit::frameUpdate(Scene&, const GameClock& clock) {
  const float dt = float(clock.deltaTime());
  if (!(dt > 0)) return;
  // Move and age the living, dropping those whose life is over (order does not matter).
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) {
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    const Look& look = kLooks[int(p.kind)];
    p.velocity = p.velocity * std::max(0.0f, 1 - look.drag * dt) - Vec3{0, look.gravity * dt, 0};
    p.position = p.position + p.velocity * dt;
    ++i;
  }
  if (density_ <= 0) return;
  // Each source keeps its own slot of particles owed: a vehicle's wheels and exhaust, then
  // the emitters.
  for (size_t i = 0; i < vehicles_.size(); ++i) {
    VehicleController& v = *vehicles_[i];
    if (!v.activeAndEnabled()) continue;
    emitFromWheels(v, dt, i * kSlotsPerVehicle);
    emitSmoke(v, dt, i * kSlotsPerVehicle);
  }
  size_t source = vehicles_.size() * kSlotsPerVehicle;
  for (ParticleEmitter* e : emitters_) {
    const size_t slot = source++;
    if (!e->activeAndEnabled()) continue;
    emit(slot, e->rate, dt, e->look, e->object().position(), {0, e->lift, 0}, e->spread);
  }
}

}  // namespace terminus
