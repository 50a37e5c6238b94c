// Every shipped level played by the autopilot with the vehicle always in view: each frame the
// camera sees the vehicle past all static scenery and stands above the ground, and the frames
// drawn by the real renderer show sky or distance (tests/unit/camera_view_check.h).
#include <gtest/gtest.h>

#include "camera_view_check.h"

namespace terminus::test {
namespace {

struct Driver {
  const char* name;
  LevelDriver play;
};
const Driver kDrivers[] = {{"autopilot", autopilotDriver}};
void PrintTo(const Driver& d, std::ostream* os) { *os << d.name; }

/// Frames between two drawn frames: at the campaign's 30 frames a second, one every 10 s.
constexpr int kRenderEvery = 300;

class CameraViews : public ::testing::TestWithParam<std::tuple<Driver, LevelRun>> {};

TEST_P(CameraViews, TheVehicleIsAlwaysInView) {
  const auto& [driver, level] = GetParam();
  std::string error;
  OffscreenView* view = OffscreenView::shared(error);
  ASSERT_TRUE(view) << error;
  ViewOutcome r = checkViews(level, driver.play, view, kRenderEvery);
  std::string lines;
  for (const std::string& f : r.faults) lines += f + "\n";
  EXPECT_TRUE(r.faults.empty()) << driver.name << " driving " << lines;
  EXPECT_GT(r.rendered, 0) << "at least one frame drawn";
  std::printf("%s: %d frames, %d drawn, least sky %.0f%%\n", level.name.c_str(), r.checked, r.rendered, r.leastSky * 100);
  RecordProperty("frames", r.checked);
  RecordProperty("least_sky_percent", int(r.leastSky * 100));
}

std::string caseName(const ::testing::TestParamInfo<CameraViews::ParamType>& info) {
  std::string name = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, CameraViews,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(everyLevel())), caseName);

}  // namespace
}  // namespace terminus::test
