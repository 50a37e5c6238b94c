// The first levels as a newcomer meets them: the guide driver, which follows only what the
// screen shows, finishes bus level 1 with at least 25 s on its clock and jeep level 1, in
// the shipped content. (The test command's guide-campaign plays all 32 levels.)
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "run_terminus.h"
#include "temp_folder.h"

namespace terminus::test {
namespace {

TEST(GuideLevels, ANewcomerFinishesTheFirstLevelsWithTimeToSpare) {
  TempFolder dir;
  const std::string profile = quoted((dir.path / "profile").string());
  RunResult r = runTerminus(
      "demo --headless --driver guide --levels 1 --content " + quoted(TERMINUS_SOURCE_CONTENT) + " --profile " + profile,
      dir.path);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex("bus level 1: complete, (\\d\\d):(\\d\\d) left"))) << r.out;
  const int left = std::stoi(m[1]) * 60 + std::stoi(m[2]);
  EXPECT_GE(left, 25) << "seconds left on bus level 1's clock";
  EXPECT_NE(r.out.find("jeep level 1: complete"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace terminus::test
