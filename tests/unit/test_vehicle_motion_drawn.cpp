// What a player sees move on the vehicles, read from the window's draw list: the bus's
// door leaves slide open on screen from the stop camera (the view a stop shows while the
// doors work), on every shipped bus; and a jeep's wheel, as drawn, rises over a bump under
// it, closer to the body while the suspension takes it, and back down after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/sdl/scene_draw_list.h"
#include "backends/sdl/view_math.h"
#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"
#include "platform/anim_controller.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/vehicle_controller.h"
#include "temp_folder.h"

namespace terminus::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kWidth = 1280, kHeight = 720;
// The bus level's stop camera (ChaseRig/StopCamera/Lens): what renders while a stop's
// sequence opens and closes the doors, placed at the bus's CamPos_1 and CamPos_2.
constexpr float kStopLensFov = 50;

// A folder with the shipped prefabs and a scene of `objects` on flat ground, loaded and
// started on `host`.
struct Stage {
  TempFolder root;
  Host host{HostOptions{.registerGame = registerGame}};
  sdl::SceneDrawList list;
  std::vector<sdl::Pose> poses;

  Scene& start(json objects) {
    fs::create_directories(root.path / "prefabs");
    for (const auto& f : fs::directory_iterator(fs::path(TERMINUS_SOURCE_CONTENT) / "prefabs"))
      fs::copy_file(f.path(), root.path / "prefabs" / f.path().filename());
    objects.push_back({{"name", "Ground"},
                       {"transform", {{"position", {0, -1, 0}}}},
                       {"parts", {{{"kind", "BoxCollider"}, {"size", {200, 2, 200}}, {"layer", 0}}}}});
    std::ofstream(root.path / "scene.json") << json{{"name", "Yard"}, {"objects", objects}}.dump(1);
    host.log().setQuiet(true);
    EXPECT_FALSE(host.engine().assets().loadManifest(fs::path(TERMINUS_SOURCE_CONTENT) / "assets.json").has_value());
    host.engine().addKit(list);
    SceneLoader loader(host.engine(), root.path);
    std::string error;
    auto scene = loader.load("scene.json", -1, error);
    EXPECT_TRUE(scene) << error;
    host.engine().startScene(std::move(scene));
    return *host.engine().scene();
  }
  ~Stage() { host.engine().removeKit(list); }

  void seconds(double s) {
    for (int i = 0; i < int(std::lround(s / kFixedFrameSeconds)); ++i) host.engine().frame(kFixedFrameSeconds);
  }

  /// Where the renderers under `o` are drawn now: the world position of each, in scene order.
  std::vector<Vec3> drawnUnder(const SceneObject& o) {
    list.worldPoses(poses);
    std::vector<Vec3> out;
    for (const auto& d : list.renderers())
      if (list.under(d.node, o)) out.push_back(poses[size_t(d.node)].position);
    return out;
  }
};

struct Pixel {
  float x, y;
  bool onScreen;
};

Pixel onScreen(const sdl::Mat4& viewProjection, Vec3 p) {
  float clip[4];
  viewProjection.apply(p, clip);
  if (clip[3] <= 0) return {0, 0, false};
  float x = clip[0] / clip[3], y = clip[1] / clip[3];
  return {(x + 1) * 0.5f * kWidth, (1 - y) * 0.5f * kHeight, std::fabs(x) < 1 && std::fabs(y) < 1};
}

TEST(VehicleMotionDrawn, EveryBusesDoorLeavesSlideOpenAndShutOnTheStopCamerasScreen) {
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE("bus_" + std::to_string(n));
    Stage stage;
    Scene& scene = stage.start(json::array(
        {{{"prefab", "prefabs/bus_" + std::to_string(n) + ".json"},
          {"name", "Bus"},
          {"transform", {{"position", {0, 1.67, 0}}}},
          {"overrides", json::array({{{"kind", "PassengersController"}, {"enabled", false}}})}}}));
    stage.seconds(1);  // settled on its wheels
    SceneObject* bus = scene.find("Bus");
    ASSERT_NE(bus, nullptr);
    // Each door as the two stop-camera views draw it: shut, then open (a second of its
    // animation), then shut again.
    for (const char* doorName : {"FrontDoor", "BackDoor"}) {
      SCOPED_TRACE(doorName);
      SceneObject* door = bus->findChild(doorName);
      ASSERT_NE(door, nullptr);
      auto& anim = door->part<AnimController>();
      const std::vector<Vec3> closed = stage.drawnUnder(*door);
      ASSERT_FALSE(closed.empty());
      anim.setBool("DoorClose", false);
      anim.setBool("DoorOpen", true);
      stage.seconds(1);
      const std::vector<Vec3> open = stage.drawnUnder(*door);
      ASSERT_EQ(open.size(), closed.size());
      // In one of the views every drawn piece of the leaves is in the picture, shut and
      // open, and moves far across it: the leaves slide apart by most of their width.
      float best = 0;
      for (const char* spot : {"CamPos_1", "CamPos_2"}) {
        const SceneObject* cam = bus->findChild(spot);
        ASSERT_NE(cam, nullptr);
        const sdl::Mat4 vp = sdl::perspective(kStopLensFov, float(kWidth) / kHeight, 0.3f, 600) *
                             sdl::viewMatrix(cam->position(), cam->rotation());
        float least = 1e9f;
        for (size_t i = 0; i < open.size(); ++i) {
          Pixel a = onScreen(vp, closed[i]), b = onScreen(vp, open[i]);
          least = std::min(least, a.onScreen && b.onScreen ? std::hypot(b.x - a.x, b.y - a.y) : 0.0f);
        }
        best = std::max(best, least);
      }
      EXPECT_GT(best, 25) << "pixels the least-moved piece of the leaves travels across the stop camera's picture";
      // And they come back where they were.
      anim.setBool("DoorOpen", false);
      anim.setBool("DoorClose", true);
      stage.seconds(1);
      const std::vector<Vec3> shut = stage.drawnUnder(*door);
      for (size_t i = 0; i < shut.size(); ++i) EXPECT_LT(length(shut[i] - closed[i]), 0.02f) << "piece " << i;
    }
  }
}

TEST(VehicleMotionDrawn, AJeepsWheelAsDrawnRidesOverABumpOnItsSuspension) {
  Stage stage;
  // A plank 12 cm high across the left wheels' track only, 12 m ahead.
  Scene& scene = stage.start(json::array(
      {{{"prefab", "prefabs/jeep_1.json"}, {"name", "Jeep"}, {"transform", {{"position", {0, 0.97, 0}}}}},
       {{"name", "Plank"},
        {"transform", {{"position", {-0.8, 0.06, 12}}}},
        {"parts", {{{"kind", "BoxCollider"}, {"size", {0.8, 0.12, 0.6}}, {"layer", 0}}}}}}));
  stage.seconds(1);
  SceneObject* jeep = scene.find("Jeep");
  ASSERT_NE(jeep, nullptr);
  const SceneObject* wheel = jeep->findChild("FrontLeft");
  const SceneObject* tyre = wheel ? wheel->findChild("Tyre") : nullptr;
  ASSERT_NE(tyre, nullptr);
  auto tyreY = [&] { return stage.drawnUnder(*tyre).at(0).y; };
  // The tyre's height in the jeep's own frame: up toward the body as the spring takes a bump.
  auto tyreInBody = [&] {
    Vec3 at = stage.drawnUnder(*tyre).at(0);
    return (jeep->rotation().conjugate() * (at - jeep->position())).y;
  };
  const float restY = tyreY(), restInBody = tyreInBody();
  auto& c = jeep->part<VehicleController>();
  c.input.throttle = 0.35f;
  float highest = restY, closest = restInBody, highestZ = 0;
  for (int f = 0; f < 60 * 6 && jeep->position().z < 20; ++f) {
    stage.seconds(kFixedFrameSeconds);
    if (tyreY() > highest) {
      highest = tyreY();
      highestZ = jeep->position().z + 1.35f;
    }
    closest = std::max(closest, tyreInBody());
  }
  ASSERT_GT(jeep->position().z, 14) << "the jeep drove over the plank";
  // On the plank the wheel is drawn about the plank's height up, where the plank is...
  EXPECT_GT(highest - restY, 0.08f);
  EXPECT_LT(highest - restY, 0.2f);
  EXPECT_NEAR(highestZ, 12, 1.5f);
  // ...and nearer the body than at rest: the suspension, not the whole jeep, took it.
  EXPECT_GT(closest - restInBody, 0.04f);
  // Past it the wheel is drawn down on the ground again.
  c.input.throttle = 0;
  c.input.brake = 1;
  stage.seconds(2);
  EXPECT_NEAR(tyreY(), restY, 0.03f);
}

}  // namespace
}  // namespace terminus::test
