// The kits' parts filled from a JSON scene: rules, paths and mover settings as authors write them.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/scene_loader.h"
#include "platform/anim_controller.h"
#include "platform/path_mover.h"
#include "test_kits_fixture.h"

using namespace terminus;
using namespace terminus::test;

namespace {

// The process id in the folder name keeps test processes running side by side from overwriting
// each other's scene. The destructor deletes the folder with all it holds, before the base
// fixture's host is destroyed.
struct SceneFile : KitFixture {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("terminus-kits-" + std::to_string(::getpid()));
  SceneFile() { std::filesystem::create_directories(root); }
  ~SceneFile() { std::filesystem::remove_all(root); }

  std::unique_ptr<Scene> load(const std::string& json, std::string& error) {
    // The temporary stream closes at the end of this statement, so the text is fully written
    // before the loader opens the file.
    std::ofstream(root / "scene.json") << json;
    return SceneLoader(host.engine(), root).load("scene.json", 0, error);
  }
};

// The rule is pasted into a JSON string without escaping, so it must not contain quotes or
// backslashes.
std::string busScene(const std::string& doorRule) {
  return R"({"name": "Stop", "objects": [
    {"name": "Bus", "children": [
      {"name": "SeatPath", "parts": [{"kind": "WaypointPath", "points": [[0, 0, 0], [0, 0, 4]]}]},
      {"name": "Door", "parts": [{"kind": "AnimController", "rules": [")" +
         doorRule + R"(", "DoorClose -> Leaf turn 0 0 0 over 0.5"]}],
       "children": [{"name": "Leaf"}]}
    ]},
    {"name": "Passenger", "transform": {"position": [0, 0, -2]},
     "parts": [{"kind": "PathMover", "path": "Bus/SeatPath", "speed": 2, "approach": "walk"}]}
  ]})";
}

TEST(KitSceneFile, RulesPathsAndMoverSettingsLoadAndRun) {
  SceneFile f;
  std::string error;
  auto scene = f.load(busScene("DoorOpen -> Leaf turn 0 90 0 over 0.5"), error);
  ASSERT_TRUE(scene) << error;
  f.host.engine().startScene(std::move(scene));
  Scene& s = *f.host.engine().scene();
  auto& door = s.find("Bus/Door")->part<AnimController>();
  auto& mover = s.find("Passenger")->part<PathMover>();
  door.setBool("DoorOpen", true);
  mover.start();
  // At 2 m/s the walk in from z = -2 takes 1 s and the next second reaches z = 2. The door's
  // half-second turn is long over by then.
  f.seconds(2);  // 2 m to the door, then 2 m along the seat path
  expectNear(s.find("Passenger")->position(), {0, 0, 2});
  EXPECT_LT(angleBetween(s.find("Bus/Door/Leaf")->localRotation(), Quat::fromEuler({0, 90, 0})), 0.05f);
}

TEST(KitSceneFile, ARuleThatDoesNotParseKeepsTheSceneFromLoading) {
  SceneFile f;
  std::string error;
  EXPECT_FALSE(f.load(busScene("DoorOpen -> Leaf turn 0 ninety 0"), error));
  // The path counts from zero: object 0 is the bus, its child 1 the door, and part 0 the
  // controller. Column 25 in the message below counts from one and is where "ninety" begins.
  EXPECT_NE(error.find("/objects/0/children/1/parts/0"), std::string::npos) << error;
  EXPECT_NE(error.find("rules[0]: column 25: expected three numbers after 'turn'"), std::string::npos) << error;
}

}  // namespace
