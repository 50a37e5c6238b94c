// The shipped bus and jeep prefabs load through the scene loader and stand on their wheels:
// the physics prefabs and the six buses and five jeeps built on them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/frame_loop.h"
#include "engine/host.h"
#include "game/register_game.h"
#include "engine/scene_loader.h"
#include "platform/autopilot.h"
#include "platform/vehicle_controller.h"

namespace terminus {
namespace {

namespace fs = std::filesystem;

// Copies the prefabs to a temporary folder, writes a scene that places all 13 vehicles, loads it,
// lets it settle and then inspects each vehicle by name.
TEST(VehiclePrefabs, BusAndJeepLoadAndStandOnAllFourWheels) {
  // The prefabs are copied beside a scene of the test's own: content paths stay inside
  // the folder they are loaded from.
  fs::path content = TERMINUS_SOURCE_CONTENT;
  // The process id keeps test runs that happen at the same time from sharing a folder.
  fs::path root = fs::temp_directory_path() / ("terminus-vehicle-prefabs-" + std::to_string(::getpid()));
  fs::create_directories(root / "prefabs");
  std::vector<std::string> names = {"Bus", "Jeep"};
  std::string shipped;
  for (const char* f : {"bus_vehicle.json", "jeep_vehicle.json"})
    fs::copy_file(content / "prefabs" / f, root / "prefabs" / f, fs::copy_options::overwrite_existing);
  // Adds the six buses in a row at z = 30, 8 m apart from x = -32 to 8. Each text piece starts
  // with a comma because it is appended after the two fixed vehicles in the objects array.
  for (int n = 1; n <= 6; ++n) {
    std::string f = "bus_" + std::to_string(n) + ".json";
    fs::copy_file(content / "prefabs" / f, root / "prefabs" / f, fs::copy_options::overwrite_existing);
    names.push_back("Bus" + std::to_string(n));
    shipped += R"(, {"prefab": "prefabs/)" + f + R"(", "name": "Bus)" + std::to_string(n) +
               R"(", "transform": {"position": [)" + std::to_string(-40 + 8 * n) + R"(, 1.67, 30]},)"
               R"( "overrides": [{"kind": "PassengersController", "enabled": false}]})";
  }
  // The jeeps stand in their own row at z = -30, 6 m apart from x = -24 to 0, so the vehicles do
  // not touch and push one another.
  for (int n = 1; n <= 5; ++n) {
    std::string f = "jeep_" + std::to_string(n) + ".json";
    fs::copy_file(content / "prefabs" / f, root / "prefabs" / f, fs::copy_options::overwrite_existing);
    names.push_back("Jeep" + std::to_string(n));
    shipped += R"(, {"prefab": "prefabs/)" + f + R"(", "name": "Jeep)" + std::to_string(n) +
               R"(", "transform": {"position": [)" + std::to_string(-30 + 6 * n) + R"(, 0.97, -30]}})";
  }
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the loader opens it. The ground box is 2 m high and centred at y = -1, which puts its
  // top at y = 0.
  std::ofstream(root / "scene.json") << R"({
    "name": "Prefabs",
    "objects": [
      {"name": "Ground", "transform": {"position": [0, -1, 0]},
       "parts": [{"kind": "BoxCollider", "size": [100, 2, 100], "layer": 0}]},
      {"prefab": "prefabs/bus_vehicle.json", "transform": {"position": [0, 1.67, 0]}},
      {"prefab": "prefabs/jeep_vehicle.json", "transform": {"position": [10, 0.97, 0], "rotation": [0, 90, 0]}})" +
                                            shipped + "]}";

  // The game's kinds must be registered before loading, as the scene refers to
  // PassengersController in its overrides.
  Host host{HostOptions{.registerGame = registerGame}};
  // The result holds a value on failure, so an empty one means the manifest loaded. It is read
  // from the shipped content, while the scene comes from the temporary folder.
  ASSERT_FALSE(host.engine().assets().loadManifest(content / "assets.json").has_value());
  SceneLoader loader(host.engine(), root);
  std::string error;
  auto scene = loader.load("scene.json", -1, error);
  // The folder is removed before the check, so a failed load does not leave it behind. The text in
  // error stays available for the message.
  fs::remove_all(root);
  ASSERT_TRUE(scene) << error;
  host.engine().startScene(std::move(scene));
  // Sixty fixed frames let the springs settle before wheel contact and speed are checked.
  for (int i = 0; i < 60; ++i) host.engine().frame(kFixedFrameSeconds);

  Scene& s = *host.engine().scene();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SceneObject* v = s.find(name);
    ASSERT_NE(v, nullptr);
    auto* c = v->tryPart<VehicleController>();
    ASSERT_NE(c, nullptr);
    // Fatal, because the next line reads the first wheel.
    ASSERT_EQ(c->wheels.size(), 4);
    // All the vehicles use the same child names, so the reference must resolve to this vehicle's
    // own wheel and not to the first FrontLeft in the scene.
    EXPECT_EQ(c->wheels[0].get(), v->findChild("FrontLeft"));
    EXPECT_EQ(c->wheelsOnGround(), 4);
    EXPECT_LT(std::fabs(c->speedKmh()), 0.1f);
    // The autopilot has to be present but switched off, otherwise a placed vehicle could drive
    // away by itself.
    EXPECT_FALSE(v->part<Autopilot>().enabled());
  }
  // The first letter tells the two kinds apart: Jeep3 must hold a JeepController, while Bus3 must
  // hold a VehicleController that is not one.
  for (const std::string& name : names)
    EXPECT_EQ(dynamic_cast<JeepController*>(s.find(name)->tryPart<VehicleController>()) != nullptr, name[0] == 'J') << name;
  // The count covers loading and all sixty frames, so a fault the checks above would not notice
  // still fails the test.
  EXPECT_EQ(host.engine().faults().count(), 0u);
}

}  // namespace
}  // namespace terminus
