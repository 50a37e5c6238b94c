// Particles: what throws them up (spraying grounds under moving wheels, a jeep at full
// throttle, emitters while shown), the ceiling on how many live at once and the density.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/kits/particle_kit.h"
#include "platform/particle_emitter.h"
#include "platform/renderer.h"
#include "test_kits_fixture.h"
#include "test_vehicle_support.h"

namespace terminus::test {
namespace {

std::map<ParticleKind, int> countByKind(const ParticleKit& kit) {
  std::map<ParticleKind, int> out;
  for (const Particle& p : kit.particles()) ++out[p.kind];
  return out;
}

TEST(Particles, WheelsSprayWhatTheirGroundThrowsAndAJeepSmokesAtFullThrottle) {
  // A jeep at full throttle on each ground of the game's manifest, side by side.
  VehicleScene s;
  ASSERT_FALSE(s.engine().assets().loadManifest(std::filesystem::path(TERMINUS_SOURCE_CONTENT) / "assets.json"));
  const char* grounds[] = {"Road", "Dirt", "Mud", "Water"};
  float x = 0;
  for (const char* g : grounds) {
    SceneObject& ground = s.ground({x, 0, 60}, {12, 1, 160});
    s.building->add<Renderer>(ground).material = s.engine().assets().material(g);
    s.vehicle(VehiclePreset::Jeep, {x, 0, 0}, {}, false, g).input.throttle = 1;
    x += 20;
  }
  s.start();
  s.seconds(3);
  ParticleKit& kit = *s.host.kit<ParticleKit>();
  // Which jeep made each particle: the nearest lane.
  std::map<std::string, std::map<ParticleKind, int>> made;
  for (const Particle& p : kit.particles()) {
    int lane = std::clamp(int(std::lround(p.position.x / 20)), 0, 3);
    ++made[grounds[lane]][p.kind];
  }
  struct Want {
    const char* ground;
    ParticleKind kind;
  };
  for (Want w : {Want{"Dirt", ParticleKind::Dust}, Want{"Mud", ParticleKind::Mud}, Want{"Water", ParticleKind::Splash}}) {
    SCOPED_TRACE(w.ground);
    EXPECT_GT(made[w.ground][w.kind], 5);
    EXPECT_GT(made[w.ground][ParticleKind::Smoke], 5) << "full throttle smokes";
  }
  auto& road = made["Road"];
  EXPECT_EQ(road[ParticleKind::Dust] + road[ParticleKind::Mud] + road[ParticleKind::Splash], 0) << "a road throws nothing";
  EXPECT_GT(road[ParticleKind::Smoke], 5);
}

TEST(Particles, NoMoreLiveThanTheBudgetTimesTheDensityAndNoneWhenOff) {
  KitFixture f;
  SceneObject& burst = f.object("Burst", {0, 5, 0});
  f.add<ParticleEmitter>(burst).rate = 5000;
  SceneObject& hidden = f.object("Hidden", {0, 5, 0});
  f.add<ParticleEmitter>(hidden).look = ParticleKind::Smoke;
  hidden.setActive(false);
  f.start();
  ParticleKit& kit = *f.host.kit<ParticleKit>();
  f.seconds(1);
  EXPECT_EQ(int(kit.particles().size()), ParticleKit::kBudget);
  EXPECT_EQ(countByKind(kit)[ParticleKind::Smoke], 0) << "a hidden emitter gives off nothing";

  kit.setDensity(0.5f);
  f.seconds(5);  // every particle of full density has had its life
  EXPECT_EQ(int(kit.particles().size()), ParticleKit::kBudget / 2);

  kit.setDensity(0);
  EXPECT_TRUE(kit.particles().empty());
  f.seconds(1);
  EXPECT_TRUE(kit.particles().empty());
}

}  // namespace
}  // namespace terminus::test
