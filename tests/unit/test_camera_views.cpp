// Every shipped level played by the autopilot and by the guide driver with the vehicle always
// in view: each frame the camera sees the vehicle past all static scenery and stands above the
// ground, and the frames drawn by the real renderer show sky, distance or the way ahead
// (tests/unit/camera_view_check.h).
#include <gtest/gtest.h>

#include "sanitized_build.h"

#include "camera_view_check.h"
#include "platform/box_collider.h"
#include "platform/chase_camera.h"
#include "platform/renderer.h"
#include "platform/static_geometry.h"
#include "test_kits_fixture.h"

namespace terminus::test {
namespace {

struct Driver {
  const char* name;
  LevelDriver play;
  /// Frames between two drawn frames, one every 10 s of play: the campaign's play-tests run
  /// 30 frames a second, the game (and so the guide) 60.
  int renderEvery;
};
const Driver kDrivers[] = {{"autopilot", autopilotDriver, 300}, {"guide", guideDriver, 600}};
void PrintTo(const Driver& d, std::ostream* os) { *os << d.name; }


class CameraViews : public ::testing::TestWithParam<std::tuple<Driver, LevelRun>> {};

TEST_P(CameraViews, TheVehicleIsAlwaysInView) {
  const auto& [driver, level] = GetParam();
  std::string error;
  OffscreenView* view = OffscreenView::shared(error);
  ASSERT_TRUE(view) << error;
  ViewOutcome r = checkViews(level, driver.play, view, driver.renderEvery);
  std::string lines;
  for (const std::string& f : r.faults) lines += f + "\n";
  EXPECT_TRUE(r.faults.empty()) << driver.name << " driving " << lines;
  EXPECT_GT(r.rendered, 0) << "at least one frame drawn";
  std::printf("%s: %d frames, %d drawn, least open view %.0f%%\n", level.name.c_str(), r.checked, r.rendered,
              r.leastOpen * 100);
  RecordProperty("frames", r.checked);
  RecordProperty("least_open_percent", int(r.leastOpen * 100));
}

/// The measure on a flat field: the ground beyond the vehicle is the way ahead and counts
/// with the sky, even when the rig looks down on it from high up; a wall just past the
/// vehicle filling the view does not, though the line to the vehicle is clear.
TEST(CameraViewMeasure, TheGroundBeyondTheVehicleCountsAndAWallPastItDoesNot) {
  std::string error;
  OffscreenView* view = OffscreenView::shared(error);
  ASSERT_TRUE(view) << error;
  struct Case {
    const char* what;
    float height, distance;  // the rig's, m
    float pitch;             // the most it looks down, degrees
    bool wall;
    double least, most;      // the share expected
  };
  const Case cases[] = {
      {"behind, at the rig's height", 4, 8, 20, false, 0.5, 1},
      // Mostly field: the sky only in a strip at the top (the rig keeps the vehicle in view).
      {"high above, looking down 45 degrees", 12, 6, 45, false, 0.5, 1},
      {"a wall 1 m past the vehicle", 4, 8, 20, true, 0, ViewCheck::kLeastOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitFixture f;
    f.host.engine().addKit(view->drawList);
    HeightField& field = f.add<HeightField>(f.object("Field"));
    field.columns = field.rows = 41;
    field.cellSize = 10;
    for (int i = 0; i < 41 * 41; ++i) field.heights.push_back(0);
    SceneObject& car = f.object("Car", {0, 1, 0});
    SceneObject& rig = f.object("Rig", {0, 1, 0});
    Camera& camera = f.add<Camera>(f.object("Camera", {}, &rig));
    ChaseCamera& chase = f.add<ChaseCamera>(rig);
    chase.setTarget(car);
    chase.setHeight(c.height);
    chase.setDistance(c.distance);
    chase.maxPitch = c.pitch;
    if (c.wall) {
      SceneObject& wall = f.object("Wall", {0, 10, 1.25f});
      f.add<BoxCollider>(wall).size = {200, 20, 0.5f};
      f.add<Renderer>(wall).size = {200, 20, 0.5f};
    }
    f.start();
    f.seconds(3);
    const SightLines& sight = f.host.kit<CameraKit>()->sightLines();
    ASSERT_FALSE(sight.cast(camera.object().position(), car.position(), 0, &car).hit());
    const double share = view->openShare(*f.host.engine().scene(), camera, sight, &car, std::string(c.what) + ".png");
    EXPECT_GE(share, c.least);
    EXPECT_LE(share, c.most);
    f.host.engine().shutdown();
  }
}

std::string caseName(const ::testing::TestParamInfo<CameraViews::ParamType>& info) {
  std::string name = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

/// Every driver on every level; under the sanitizers the guide plays only the first level of
/// each flow (as its campaign does there), the autopilot still every one.
std::vector<std::tuple<Driver, LevelRun>> cases() {
  std::vector<std::tuple<Driver, LevelRun>> out;
  for (const Driver& driver : kDrivers)
    for (const LevelRun& level : everyLevel())
      if (!kSanitized || std::string(driver.name) != "guide" || level.number == 1) out.emplace_back(driver, level);
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, CameraViews, ::testing::ValuesIn(cases()), caseName);

}  // namespace
}  // namespace terminus::test
