// The six shipped buses (content/prefabs/bus_N.json) put in the route fixture's place of
// its own bus: each drives to the first stop on its autopilot, is held there, opens its
// doors, seats the waiting group in its own seat triggers and figures, closes and drives
// on, with no content fault. This is what the route scripts ask of a bus's structure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/host.h"
#include "game/register_game.h"
#include "engine/scene_loader.h"
#include "platform/rigid_body.h"
#include "state/menu_manager_state.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace terminus::test {
namespace {

const fs::path kRoute = fs::path(TERMINUS_TEST_FIXTURES) / "route";
const fs::path kContent = TERMINUS_SOURCE_CONTENT;

json readJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

/// The route fixture with the shipped bus `n` where its own bus was: the fixture's clips
/// and the content's materials (in place of the fixture's of the same name) with the surfaces they name, the bus prefab, and a BusRoute that carries the drive path
/// beside an instance of the bus given its sounds, stations and autopilot.
void routeWithBus(const fs::path& root, int n) {
  fs::copy(kRoute, root, fs::copy_options::recursive);
  json assets = readJson(kRoute / "assets.json");
  const json content = readJson(kContent / "assets.json");
  json& materials = assets["materials"];
  for (const json& m : content["materials"]) {
    for (auto it = materials.begin(); it != materials.end();)
      it = (*it)["name"] == m["name"] ? materials.erase(it) : it + 1;
    materials.push_back(m);
  }
  assets["surfaces"] = content["surfaces"];
  std::ofstream(root / "assets.json") << assets.dump(1);
  std::string bus = "bus_" + std::to_string(n) + ".json";
  fs::copy_file(kContent / "prefabs" / bus, root / "prefabs" / bus);

  json original = readJson(kRoute / "prefabs" / "route_bus.json");
  json stations = json::array();
  for (int i = 0; i < 20; ++i) stations.push_back((i < 10 ? "Station0" : "Station") + std::to_string(i));
  json instance = {
      {"prefab", "prefabs/" + bus},
      {"name", "Bus"},
      {"transform", {{"position", {0, 1.67, 0}}}},
      {"overrides",
       {{{"kind", "Autopilot"}, {"fields", {{"enabled", true}, {"path", "./DrivePath"}, {"stops", {1, 2, 3, 4, 5, 6, 7, 8}}}}},
        {{"kind", "PassengersController"}, {"stationNames", stations}},
        {{"path", "Sounds/DoorSound"}, {"kind", "SoundSource"}, {"clip", "DoorOpen"}},
        {{"path", "Sounds/Announcer"}, {"kind", "SoundSource"}, {"clip", "ThankYou"}},
        {{"path", "Sounds/Music"}, {"kind", "SoundSource"}, {"clip", "RouteMusic"}, {"playOnWake", true}}}}};
  json wrapper = {{"name", "BusRoute"}, {"children", {original["children"][0], instance}}};
  ASSERT_EQ(original["children"][0]["name"], "DrivePath");
  std::ofstream(root / "prefabs" / "route_bus.json") << wrapper.dump(1);
}

TEST(RouteBuses, EveryShippedBusBoardsTheFirstGroupAndDrivesOn) {
  constexpr double kFrame = 1.0 / 60;
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE("bus_" + std::to_string(n));
    TempFolder dir;
    routeWithBus(dir.path, n);
    Host host{HostOptions{.registerGame = registerGame}};
    host.log().setQuiet(true);
    host.registry().resetShared();
    MenuManagerState::levelNumber = 19;
    ASSERT_EQ(host.engine().assets().loadManifest(dir.path / "assets.json"), std::nullopt);
    SceneLoader loader(host.engine(), dir.path);
    std::string error;
    auto scene = loader.load("bus_route.json", -1, error);
    ASSERT_TRUE(scene) << error;
    host.engine().startScene(std::move(scene));
    Scene& s = *host.engine().scene();
    SceneObject* bus = s.find("BusRoute")->findChild("Bus");
    ASSERT_NE(bus, nullptr);
    auto& body = bus->part<RigidBody>();

    int frames = 0;
    while (!body.isKinematic() && frames < 1500) {
      host.engine().frame(kFrame);
      ++frames;
    }
    ASSERT_TRUE(body.isKinematic()) << "never held at the first stop";
    const float heldAt = bus->position().z;
    EXPECT_GT(heldAt, 45);
    EXPECT_LT(heldAt, 70);

    // 18 s later: the group of three sits in the bus (its figures 0, 1 and 2 shown) and
    // the bus has been released.
    for (int i = 0; i < 18 * 60; ++i) host.engine().frame(kFrame);
    SceneObject* figures = bus->findChild("Figures");
    ASSERT_NE(figures, nullptr);
    for (int f = 0; f < 17; ++f)
      EXPECT_EQ(figures->child(f).activeSelf(), f < 3) << "Figure " << f;
    EXPECT_FALSE(body.isKinematic());
    EXPECT_FALSE(s.find("Levels")->findChild("Level19")->findChild("Model_M_Salesman_01")->activeSelf());

    for (int i = 0; i < 8 * 60; ++i) host.engine().frame(kFrame);
    EXPECT_GT(bus->position().z, heldAt + 10) << "the autopilot drives on";
    EXPECT_EQ(host.engine().faults().count(), 0u);
    host.registry().resetShared();
  }
}

}  // namespace
}  // namespace terminus::test
