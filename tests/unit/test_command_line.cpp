// The terminus command line as a user or a script types it: what it refuses (exit 2, with
// what was wrong), and forms that must work the way they read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "run_terminus.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace terminus::test {
namespace {

TEST(CommandLine, BadArgumentsAreRefusedWithExitTwoAndWhatWasWrong) {
  TempFolder dir;
  ASSERT_EQ(mkfifo((dir.path / "fifo.play").c_str(), 0600), 0);
  fs::create_directories(dir.path / "folder.play");
  struct Case {
    std::string args;  // {dir} is the test's folder
    const char* said;  // on stderr
  };
  const Case cases[] = {
      // Numbers are decimal and bounded: nothing wraps round or is read in another base.
      {"bench-triggers --volume-scale 2147483647", "not in range 1 to 64"},
      {"bench-triggers --volume-scale 0", "not in range 1 to 64"},
      {"bench-triggers --volume-scale 0x10", "decimal digits, not '0x10'"},
      {"--headless --frames 0x10", "decimal digits, not '0x10'"},
      {"--headless --frames 1e3", "decimal digits, not '1e3'"},
      {"--headless --frames -1", "decimal digits, not '-1'"},
      {"--headless --frames 99999999999", "'99999999999' is too large"},
      // A play-test script is a regular file: a FIFO would keep the runner waiting.
      {"playtest {dir}/fifo.play", "is not a regular file"},
      {"playtest {dir}/folder.play", "is not a regular file"},
      {"playtest {dir}/missing.play", "does not exist"},
      {"--build tram", "tram"},
      // Empty names would be taken for "not given" and run another folder or scene.
      {"--headless --content ''", "--content: an empty name names nothing"},
      {"--headless --scene ''", "--scene: an empty name names nothing"},
      {"check-content --content ''", "--content: an empty name names nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string args = c.args;
    if (auto at = args.find("{dir}"); at != std::string::npos) args.replace(at, 5, dir.path.string());
    RunResult r = runTerminus(args + " --profile " + quoted((dir.path / "profile").string()), dir.path);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

TEST(CommandLine, ARelativeContentFolderIsTheSameFolderEverywhere) {
  TempFolder dir;
  fs::path source = fs::path(TERMINUS_SOURCE_CONTENT).parent_path();
  // From the source folder, "content" names the shipped content; every scene, those outside
  // the builds included, is read from it once.
  RunResult r = runTerminus("check-content --content content", dir.path, "cd " + quoted(source.string()) + " &&");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("(no build)             scenes/demo.json"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace terminus::test
