// Ground that drives like it looks: the shipped manifest's surfaces, met by the wheels from
// what they stand on. The same full throttle for 3 s on each ground gives the order of
// speeds a player expects: the road fastest, mud and shallow water slowest; and a jeep
// braking hard on mud or in water slides further than on the road.
#include <gtest/gtest.h>

#include <map>

#include "engine/physics/ground_surfaces.h"
#include "platform/renderer.h"
#include "platform/rigid_body.h"
#include "platform/road.h"
#include "platform/static_geometry.h"
#include "test_vehicle_support.h"

namespace terminus::test {
namespace {

// Grounds from fastest to slowest; each lane is a slab drawn in the material, except the
// "strip" lanes: a grass height field with a Road strip laid over it, as the jeep levels
// lay their mud and the country its tracks.
struct Lane {
  const char* name;
  const char* material;
  bool strip;
};
const Lane kLanes[] = {
    {"Road", "Road", false},   {"DirtStrip", "Dirt", true}, {"Grass", "Grass", false},
    {"Sand", "Sand", false},   {"Mud", "Mud", false},       {"MudStrip", "Mud", true},
    {"Water", "Water", false},
};

struct SurfaceRun {
  float kmh = 0;
  std::string surface;
};

// Every lane side by side, one vehicle of `preset` on each, full throttle for 3 s.
std::map<std::string, SurfaceRun> driveEveryLane(VehiclePreset preset) {
  VehicleScene s;
  EXPECT_FALSE(s.engine().assets().loadManifest(std::filesystem::path(TERMINUS_SOURCE_CONTENT) / "assets.json"));
  AssetLibrary& assets = s.engine().assets();
  std::vector<VehicleController*> vehicles;
  float x = 0;
  for (const Lane& lane : kLanes) {
    if (lane.strip) {
      // A flat 5 x 40 grid of grass, and the strip 5 cm over it along the lane.
      SceneObject& field = s.building->create(std::string(lane.name) + "Field");
      field.setPosition({x, 0, 60});
      auto& hf = s.building->add<HeightField>(field);
      hf.columns = 5;
      hf.rows = 41;
      hf.cellSize = 4;
      hf.heights = Array<float>(5 * 41);
      hf.material = assets.material("Grass");
      SceneObject& strip = s.building->create(std::string(lane.name) + "Strip");
      auto& road = s.building->add<Road>(strip);
      road.points = {Vec3{x, 0.05f, -10}, Vec3{x, 0.05f, 140}};
      road.width = 8;
      road.material = assets.material(lane.material);
    } else {
      SceneObject& g = s.ground({x, 0, 60}, {12, 1, 160});
      s.building->add<Renderer>(g).material = assets.material(lane.material);
    }
    VehicleController& c = s.vehicle(preset, {x, 0, 0}, {}, false, lane.name);
    c.input.throttle = 1;
    vehicles.push_back(&c);
    x += 20;
  }
  s.start();
  s.seconds(3);
  std::map<std::string, SurfaceRun> out;
  for (size_t i = 0; i < vehicles.size(); ++i) out[kLanes[i].name] = {vehicles[i]->speedKmh(), vehicles[i]->surface()};
  return out;
}

// Each lane's jeep at 54 km/h, full brake: metres to a stop.
std::map<std::string, float> brakeOnEveryLane() {
  VehicleScene s;
  EXPECT_FALSE(s.engine().assets().loadManifest(std::filesystem::path(TERMINUS_SOURCE_CONTENT) / "assets.json"));
  std::vector<VehicleController*> vehicles;
  float x = 0;
  for (const Lane& lane : kLanes) {
    SceneObject& g = s.ground({x, 0, 60}, {12, 1, 160});
    s.building->add<Renderer>(g).material = s.engine().assets().material(lane.material);
    vehicles.push_back(&s.vehicle(VehiclePreset::Jeep, {x, 0, 0}, {}, false, lane.name));
    x += 20;
  }
  s.start();
  s.seconds(0.5);  // settled on its wheels
  std::vector<float> from;
  for (VehicleController* c : vehicles) {
    c->object().part<RigidBody>().setVelocity({0, 0, 15});
    c->input.brake = 1;
    from.push_back(c->object().position().z);
  }
  s.seconds(6);
  std::map<std::string, float> out;
  for (size_t i = 0; i < vehicles.size(); ++i) {
    EXPECT_LT(std::fabs(vehicles[i]->speedKmh()), 0.5f) << kLanes[i].name << " has stopped";
    out[kLanes[i].name] = vehicles[i]->object().position().z - from[i];
  }
  return out;
}

TEST(SurfaceGrip, AJeepBrakingOnMudOrInWaterSlidesFurtherThanOnTheRoad) {
  auto metres = brakeOnEveryLane();
  EXPECT_GT(metres["Road"], 5.0f);
  EXPECT_GT(metres["Mud"], metres["Road"] * 1.15f);
  EXPECT_GT(metres["Water"], metres["Road"] * 1.15f);
}

TEST(SurfaceGrip, AWheelRollsOnTheStripDrawnOverItsGroundUnlessTheGroundStandsAboveTheStrip) {
  VehicleScene s;
  ASSERT_FALSE(s.engine().assets().loadManifest(std::filesystem::path(TERMINUS_SOURCE_CONTENT) / "assets.json"));
  AssetLibrary& assets = s.engine().assets();
  // A grass slab, a mud strip 2 cm over it along z, and a pavement slab 12 cm high over
  // the strip's far half.
  SceneObject& lawn = s.ground({0, 0, 0}, {40, 1, 40});
  s.building->add<Renderer>(lawn).material = assets.material("Grass");
  SceneObject& kerb = s.ground({0, 0.12f, 15}, {40, 0.12f, 10});
  s.building->add<Renderer>(kerb).material = assets.material("Pavement");
  SceneObject& strip = s.building->create("Strip");
  auto& mud = s.building->add<Road>(strip);
  mud.points = {Vec3{0, 0.02f, -20}, Vec3{0, 0.02f, 20}};
  mud.width = 4;
  mud.material = assets.material("Mud");
  s.start();
  GroundSurfaces ground(s.scene());
  const Collider* lawnBox = &lawn.part<BoxCollider>();
  const Collider* kerbBox = &kerb.part<BoxCollider>();
  EXPECT_EQ(ground.under(lawnBox, {0, 0, 0}).name, "Mud");
  EXPECT_EQ(ground.under(lawnBox, {1.9f, 0, -5}).name, "Mud") << "inside the strip's width";
  EXPECT_EQ(ground.under(lawnBox, {2.1f, 0, -5}).name, "Grass") << "beside it";
  EXPECT_EQ(ground.under(lawnBox, {0, -1.0f, 0}).name, "Grass") << "a metre under it";
  EXPECT_EQ(ground.under(kerbBox, {0, 0.12f, 15}).name, "Asphalt") << "the pavement over the strip";
  EXPECT_EQ(ground.under(nullptr, {30, 0, 30}).name, "") << "nothing known: a hard road";
  strip.setActive(false);
  EXPECT_EQ(ground.under(lawnBox, {0, 0, 0}).name, "Grass") << "a hidden strip is not there";
}

class SurfaceSpeeds : public ::testing::TestWithParam<VehiclePreset> {};

TEST_P(SurfaceSpeeds, TheSameThrottleGivesTheOrderOfSpeedsTheGroundsLookLike) {
  auto runs = driveEveryLane(GetParam());
  const char* names[] = {"Asphalt", "DirtTrack", "Grass", "Sand", "Mud", "Mud", "ShallowWater"};
  for (size_t i = 0; i < std::size(kLanes); ++i) EXPECT_EQ(runs[kLanes[i].name].surface, names[i]) << kLanes[i].name;
  // Strictly slower down the list, by a margin a driver feels (3% at least).
  const char* order[] = {"Road", "DirtStrip", "Grass", "Sand", "Mud", "Water"};
  for (size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(runs[order[i]].kmh, runs[order[i - 1]].kmh * 0.97f) << order[i] << " against " << order[i - 1];
  // Mud laid as a strip over grass drives as mud, not as the grass under it.
  EXPECT_NEAR(runs["MudStrip"].kmh, runs["Mud"].kmh, 0.05f * runs["Mud"].kmh);
  EXPECT_GT(runs["Water"].kmh, 3.0f) << "shallow water slows a vehicle, it does not stop it";
}

INSTANTIATE_TEST_SUITE_P(Presets, SurfaceSpeeds, ::testing::Values(VehiclePreset::Bus, VehiclePreset::Jeep),
                         [](const auto& info) { return info.param == VehiclePreset::Bus ? "Bus" : "Jeep"; });

}  // namespace
}  // namespace terminus::test
