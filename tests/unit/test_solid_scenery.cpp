// Solid scenery: a bus and a jeep driven at full throttle into one of each kind of shipped
// scenery stop in front of it, where it is drawn, and do not pass through, however long
// they push. Each lane holds one thing from the shipped prefabs (or, for the bridge, the
// shipped bus level's own bridge), aimed so the vehicle meets the part named. And the
// content rule that keeps it so: what is drawn solid at vehicle height carries a collider.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/content_check.h"
#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"
#include "platform/autopilot_route.h"
#include "platform/box_collider.h"
#include "platform/guide_marker.h"
#include "platform/renderer.h"
#include "platform/rigid_body.h"
#include "platform/static_geometry.h"
#include "platform/trigger_volume.h"
#include "platform/waypoint_path.h"
#include "platform/vehicle_controller.h"
#include "temp_folder.h"

namespace terminus::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Obstacle {
  const char* name;
  const char* prefab;  // under prefabs/; null: the bus level's Bridge0
  float aimX;          // m the thing stands to the side of the lane, so `target` is in its way
  float y;             // m its origin stands over the ground
  float yaw;           // degrees
  const char* target;  // the drawn part the vehicle meets (its renderers, and those below it)
  const char* script;  // the course script on it that stays off here, or null
};

const Obstacle kObstacles[] = {
    {"ShopBack", "building_shop", 0, 0, 180, "Block", nullptr},
    {"CottageWall", "house_small", 0, 0, 180, "Walls", nullptr},
    {"HouseWall", "house_large", 2.5f, 0, 180, "Walls", nullptr},
    {"Fence", "fence", 0, 0, 0, "RailLow", nullptr},
    {"LampPost", "street_lamp", 0, 0, 0, "Pole", nullptr},
    {"TreeTrunk", "tree_round", 0, 0, 0, "Trunk", nullptr},
    {"ConiferTrunk", "tree_conifer", 0, 0, 0, "Trunk", nullptr},
    {"Boulder", "rock_1", 0, 0, 0, "Lump0", nullptr},
    {"RockPile", "rock_2", 0, 0, 0, "Lump0", nullptr},
    {"FlatRock", "rock_flat", 0, 0, 0, "Lump0", nullptr},
    {"CheckpointPost", "checkpoint_gate", 6.2f, 0, 0, "PostL", "checkpoint"},
    {"FinishPost", "finish_line", 7.2f, 5.5f, 0, "PostL", "finish"},
    {"ShelterMarker", "stop_shelter", 0.8f, 0, 0, "Marker", nullptr},
    {"HaltMarker", "bus_halt", -4.2f, 0, 0, "Marker", nullptr},
    {"BridgeRail", nullptr, 0, 0, 90, "RailR", nullptr},
    {"ParkedCar", "parked_car_4", 0, 0, 90, "Body", nullptr},
    {"ChurchTower", "church", 0, 0, 0, "Tower", nullptr},
};

constexpr float kLane = 40;   // m between lanes
constexpr float kAhead = 30;  // m from the vehicle's start to the thing's origin

json bridgeFromTheBusLevel() {
  std::ifstream in(fs::path(TERMINUS_SOURCE_CONTENT) / "scenes" / "bus_level.json");
  json level = json::parse(in);
  json found;
  std::function<void(const json&)> walk = [&](const json& o) {
    if (o.value("name", "") == "Bridge0") found = o;
    if (o.contains("children"))
      for (const json& c : o["children"]) walk(c);
  };
  for (const json& o : level["objects"]) walk(o);
  return found;
}

// The world box of every renderer at and below `o`, as drawn (a sphere turned and scaled
// into an ellipsoid: the box that touches it).
void drawnBox(const SceneObject& o, Vec3& lo, Vec3& hi) {
  if (auto* r = o.tryPart<Renderer>()) {
    Vec3 at = o.position();
    Quat turn = o.rotation();
    Vec3 h = r->size * 0.5f;
    if (r->shape == Shape::Sphere) h = Vec3{r->size.x, r->size.x, r->size.x} * 0.5f;
    if (r->shape == Shape::Cylinder || r->shape == Shape::Cone) h = Vec3{r->size.x, r->size.y, r->size.x} * 0.5f;
    Vec3 s = o.localScale();
    h = {h.x * s.x, h.y * s.y, h.z * s.z};
    Vec3 axes[3] = {turn * Vec3{h.x, 0, 0}, turn * Vec3{0, h.y, 0}, turn * Vec3{0, 0, h.z}};
    Vec3 ext{};
    for (const Vec3& a : axes) {
      if (r->shape == Shape::Sphere) {
        ext = {ext.x + a.x * a.x, ext.y + a.y * a.y, ext.z + a.z * a.z};
      } else {
        ext = {ext.x + std::fabs(a.x), ext.y + std::fabs(a.y), ext.z + std::fabs(a.z)};
      }
    }
    if (r->shape == Shape::Sphere) ext = {std::sqrt(ext.x), std::sqrt(ext.y), std::sqrt(ext.z)};
    lo = {std::min(lo.x, at.x - ext.x), std::min(lo.y, at.y - ext.y), std::min(lo.z, at.z - ext.z)};
    hi = {std::max(hi.x, at.x + ext.x), std::max(hi.y, at.y + ext.y), std::max(hi.z, at.z + ext.z)};
  }
  for (const SceneObject* c : o.children()) drawnBox(*c, lo, hi);
}

struct Crash {
  float drawnFace = 0;  // z where the target is drawn nearest the vehicle's start
  float furthest = 0;   // the furthest z the vehicle's front reached
  float endKmh = 0;
};

std::vector<Crash> driveInto(const char* vehiclePrefab, float height, float halfLength) {
  TempFolder root;
  fs::create_directories(root.path / "prefabs");
  for (const auto& f : fs::directory_iterator(fs::path(TERMINUS_SOURCE_CONTENT) / "prefabs"))
    fs::copy_file(f.path(), root.path / "prefabs" / f.path().filename());
  json objects = json::array();
  float width = kLane * float(std::size(kObstacles));
  objects.push_back({{"name", "Ground"},
                     {"transform", {{"position", {width / 2 - kLane / 2, -1, 20}}}},
                     {"parts", {{{"kind", "BoxCollider"}, {"size", {width, 2, 120}}, {"layer", 0}},
                                {{"kind", "Renderer"}, {"size", {width, 2, 120}}, {"material", "Road"}}}}});
  for (size_t i = 0; i < std::size(kObstacles); ++i) {
    const Obstacle& o = kObstacles[i];
    float x = kLane * float(i);
    json thing = o.prefab ? json{{"prefab", std::string("prefabs/") + o.prefab + ".json"}} : bridgeFromTheBusLevel();
    thing["name"] = std::string(o.name);
    thing["transform"] = {{"position", {x + o.aimX, o.y, kAhead}}, {"rotation", {0, o.yaw, 0}}};
    // The course's scripts stay off: only the thing itself is driven into.
    if (o.script) thing["overrides"] = json::array({{{"kind", o.script}, {"enabled", false}}});
    objects.push_back(thing);
    json vehicle = {{"prefab", std::string("prefabs/") + vehiclePrefab + ".json"},
                    {"name", std::string("Vehicle") + o.name},
                    {"transform", {{"position", {x, height, 0}}}}};
    if (std::string(vehiclePrefab).starts_with("bus"))
      vehicle["overrides"] = json::array({{{"kind", "PassengersController"}, {"enabled", false}}});
    objects.push_back(vehicle);
  }
  std::ofstream(root.path / "scene.json") << json{{"name", "Crashes"}, {"objects", objects}}.dump(1);

  Host host{HostOptions{.registerGame = registerGame}};
  host.log().setQuiet(true);
  EXPECT_FALSE(host.engine().assets().loadManifest(fs::path(TERMINUS_SOURCE_CONTENT) / "assets.json").has_value());
  SceneLoader loader(host.engine(), root.path);
  std::string error;
  auto scene = loader.load("scene.json", -1, error);
  EXPECT_TRUE(scene) << error;
  if (!scene) return {};
  host.engine().startScene(std::move(scene));
  Scene& s = *host.engine().scene();
  std::vector<Crash> out(std::size(kObstacles));
  std::vector<VehicleController*> vehicles;
  for (size_t i = 0; i < std::size(kObstacles); ++i) {
    const Obstacle& o = kObstacles[i];
    SceneObject* thing = s.find(o.name);
    SceneObject* target = thing ? thing->findChild(o.target) : nullptr;
    if (!target)
      for (SceneObject* c : thing ? thing->children() : std::vector<SceneObject*>{})
        if (!target) target = c->findChild(o.target);
    EXPECT_NE(target, nullptr) << o.name;
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    if (target) drawnBox(*target, lo, hi);
    out[i].drawnFace = lo.z;
    auto* c = s.find(std::string("Vehicle") + o.name)->tryPart<VehicleController>();
    c->input.throttle = 1;
    vehicles.push_back(c);
  }
  for (int f = 0; f < 60 * 10; ++f) {
    host.engine().frame(kFixedFrameSeconds);
    for (size_t i = 0; i < vehicles.size(); ++i)
      out[i].furthest = std::max(out[i].furthest, vehicles[i]->object().position().z + halfLength);
  }
  for (size_t i = 0; i < vehicles.size(); ++i) out[i].endKmh = vehicles[i]->speedKmh();
  return out;
}

void expectStoppedInFront(const std::vector<Crash>& crashes) {
  ASSERT_EQ(crashes.size(), std::size(kObstacles));
  for (size_t i = 0; i < crashes.size(); ++i) {
    SCOPED_TRACE(kObstacles[i].name);
    const Crash& c = crashes[i];
    // Never further than a bumper's give past where the thing is drawn...
    EXPECT_LT(c.furthest, c.drawnFace + 0.3f);
    // ...and it did come up to it (nothing else stopped it short).
    EXPECT_GT(c.furthest, c.drawnFace - 0.6f);
    // Still pushing at full throttle, and going nowhere.
    EXPECT_LT(std::fabs(c.endKmh), 2.0f);
  }
}

TEST(SolidScenery, ABusDrivenIntoEachKindOfSceneryStopsInFrontOfIt) {
  expectStoppedInFront(driveInto("bus_1", 1.67f, 5.5f));
}

TEST(SolidScenery, AJeepDrivenIntoEachKindOfSceneryStopsInFrontOfIt) {
  expectStoppedInFront(driveInto("jeep_1", 0.97f, 2.1f));
}

TEST(SolidScenery, TheContentCheckFindsWhatIsDrawnSolidAtVehicleHeightWithoutACollider) {
  Host host;
  host.log().setQuiet(true);
  AssetLibrary& assets = host.engine().assets();
  Material& brick = assets.addMaterial("Brick");
  assets.addMaterial("Leaves").passable = true;
  auto scene = host.engine().newScene("Yard");
  Scene& s = *scene;
  // Flat ground from x -50 to 50, and a hill beyond it that is ground too.
  SceneObject& ground = s.create("Ground");
  ground.setPosition({0, -1, 0});
  auto& slab = s.add<BoxCollider>(ground);
  slab.size = {100, 2, 100};
  slab.layer = Layer::Ground;
  SceneObject& hill = s.create("Hill");
  hill.setPosition({100, 0, 0});
  auto& field = s.add<HeightField>(hill);
  field.columns = field.rows = 11;
  field.cellSize = 10;
  field.heights = Array<float>(121);
  for (float& h : field.heights) h = 5;

  struct Case {
    const char* name;
    Vec3 at;       // where the thing's middle stands
    Vec3 size;     // a box drawn that size
    const char* material;
    bool collider;  // carries a box collider of its own size
    bool flagged;
  };
  const Case cases[] = {
      {"Wall", {0, 1.5f, 0}, {4, 3, 0.3f}, "Brick", false, true},
      {"SolidWall", {0, 1.5f, 10}, {4, 3, 0.3f}, "Brick", true, false},
      {"Post", {5, 0.5f, 0}, {0.16f, 1, 0.16f}, "Brick", false, true},
      {"WallOnTheHill", {100, 6.5f, 0}, {4, 3, 0.3f}, "Brick", false, true},
      {"Hedge", {10, 0.7f, 0}, {6, 1.4f, 1}, "Leaves", false, false},
      {"Kerb", {15, 0.1f, 0}, {6, 0.2f, 0.3f}, "Brick", false, false},
      {"Banner", {20, 5, 0}, {8, 1, 0.1f}, "Brick", false, false},
      {"OffTheMap", {300, 1.5f, 0}, {4, 3, 0.3f}, "Brick", false, false},
  };
  for (const Case& c : cases) {
    SceneObject& o = s.create(c.name);
    o.setPosition(c.at);
    auto& r = s.add<Renderer>(o);
    r.size = c.size;
    r.material = assets.material(c.material);
    if (c.collider) s.add<BoxCollider>(o).size = c.size;
  }
  // A window in a wall is inside the wall's collider; a vehicle's own body is its own.
  SceneObject& house = s.create("House");
  house.setPosition({-20, 0, 0});
  auto& walls = s.add<BoxCollider>(house);
  walls.size = {6, 3, 5};
  walls.centre = {0, 1.5f, 0};
  SceneObject& window = s.create("Window", &house);
  window.setLocalPosition({0, 1.5f, -2.53f});
  s.add<Renderer>(window).size = {1, 1, 0.05f};
  SceneObject& van = s.create("Van");
  van.setPosition({-30, 1, 0});
  s.add<RigidBody>(van);
  SceneObject& roof = s.create("Roof", &van);
  s.add<Renderer>(roof).size = {2, 1, 4};
  (void)brick;

  std::vector<std::string> flagged;
  for (const ContentFinding& f : checkContentRules(s, host.registry())) {
    EXPECT_EQ(f.kind, "Renderer");
    EXPECT_NE(f.message.find("at vehicle height"), std::string::npos) << f.message;
    flagged.push_back(f.objectPath);
  }
  for (const Case& c : cases)
    EXPECT_EQ(std::count(flagged.begin(), flagged.end(), c.name), c.flagged ? 1 : 0) << c.name;
  EXPECT_EQ(std::count(flagged.begin(), flagged.end(), "House/Window"), 0);
  EXPECT_EQ(std::count(flagged.begin(), flagged.end(), "Van/Roof"), 0);
}

// Parked cars keep off the bus's route and its stops: a route north along x = 0 with a
// stop on it, and cars parked about it.
TEST(SolidScenery, TheContentCheckFindsParkedCarsOnABusRouteOrInAStop) {
  Host host;
  host.log().setQuiet(true);
  auto scene = host.engine().newScene("Street");
  Scene& s = *scene;
  SceneObject& route = s.create("Route");
  s.add<WaypointPath>(route).points = Array<Vec3>{{0, 0, -100}, {0, 0, 100}, {40, 0, 140}};
  s.add<AutopilotRoute>(route);
  // The stop's volume on the road 50 m up, its bay painted behind it, off the route's line
  // (as a shelter's bay would be where a bus pulls in to the kerb).
  SceneObject& stop = s.create("Stop");
  stop.setPosition({3, 0, 50});
  s.add<GuideMarker>(stop);
  auto& volume = s.add<TriggerVolume>(stop);
  volume.size = {4, 3, 3};
  SceneObject& bay = s.create("Bay", &stop);
  bay.setLocalPosition({1, 0.01f, -8});
  s.add<Renderer>(bay).size = {3, 0.01f, 13};

  struct Case {
    const char* name;
    Vec3 at;
    float yaw;
    bool collider;
    const char* finding;  // what the finding says, or null: none
  };
  const Case cases[] = {
      {"AcrossTheRoute", {0, 0, -40}, 90, true, "on the bus route of Route (between its waypoints 0 and 1)"},
      // 2 m from the line: its side 1.1 m off it, inside a bus's half width.
      {"AtTheLanesEdge", {2, 0, -20}, 0, true, "on the bus route of Route"},
      {"OnTheBend", {20, 0, 120}, 45, true, "between its waypoints 1 and 2"},
      {"AtTheKerb", {5, 0, -20}, 0, true, nullptr},
      {"InTheStop", {4.5f, 0, 51}, 0, true, "in the stop Stop"},
      {"OnTheBay", {5.5f, 0, 38}, 0, true, "in the stop Stop"},
      {"BeyondTheRoutesEnd", {60, 0, 160}, 0, true, nullptr},
      {"WithNoCollider", {9, 0, -20}, 0, false, "no collider"},
  };
  for (const Case& c : cases) {
    SceneObject& car = s.create(c.name);
    car.setTag("Parked");
    car.setPosition(c.at);
    car.setRotation(Quat::fromEuler({0, c.yaw, 0}));
    if (c.collider) {
      auto& box = s.add<BoxCollider>(car);
      box.size = {1.8f, 1.5f, 4.3f};
      box.centre = {0, 0.8f, 0};
      box.layer = Layer::Prop;
    }
  }
  // The same car untagged is only scenery: the rule is the parked cars'.
  SceneObject& other = s.create("Untagged");
  other.setPosition({0, 0, 0});
  s.add<BoxCollider>(other).size = {1.8f, 1.5f, 4.3f};

  std::vector<ContentFinding> findings = checkContentRules(s, host.registry());
  for (const Case& c : cases) {
    int met = 0;
    for (const ContentFinding& f : findings)
      if (f.objectPath == c.name) {
        ++met;
        if (c.finding) {
          EXPECT_NE(f.message.find(c.finding), std::string::npos) << c.name << ": " << f.message;
        }
      }
    EXPECT_EQ(met, c.finding ? 1 : 0) << c.name;
  }
  for (const ContentFinding& f : findings) EXPECT_NE(f.objectPath, "Untagged") << f.message;
}

}  // namespace
}  // namespace terminus::test
