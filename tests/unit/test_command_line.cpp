// The terminus command line as a user or a script types it: what it refuses (exit 2, with
// what was wrong), and forms that must work the way they read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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
      {"--headless --level 21", "the bus game has levels 1 to 20"},
      {"--headless --build jeep --level 13", "the jeep game has levels 1 to 12"},
      {"--headless --level 0", "not in range"},
      {"--headless --level 2 --scene scenes/bus_level.json", "leave out --scene"},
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

TEST(CommandLine, ALevelOpensStraightFromTheCommandLineAndALevelSceneOnItsOwnPlaysLevelOne) {
  struct Case {
    const char* args;
    const char* scene;  // the scene loaded, and the level it plays
    const char* level;
  };
  const Case cases[] = {
      {"--build bus --level 7", "SCENE: loaded 'BusLevel' (build index 1)", "GAME: bus level 7"},
      {"--build jeep --level 5", "SCENE: loaded 'JeepLevel' (build index 3)", "GAME: jeep level 5"},
      {"--level 20", "SCENE: loaded 'BusLevel' (build index 1)", "GAME: bus level 20"},
      // Played on their own, in either flow, they are their flow's level scene with level 1.
      {"--scene scenes/bus_level.json", "SCENE: loaded 'BusLevel' (build index 1)", "GAME: bus level 1"},
      {"--build bus --scene ./scenes/jeep_level.json", "SCENE: loaded 'JeepLevel' (build index 3)", "GAME: jeep level 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TempFolder dir;
    RunResult r = runTerminus(std::string("--headless --frames 120 ") + c.args + " --profile " +
                                  quoted((dir.path / "profile").string()),
                              dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(c.scene), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.level), std::string::npos) << r.out;
    // Before, the level scene's set-up read level 0: an index fault, and no road to drive on.
    EXPECT_EQ(r.err.find("content fault"), std::string::npos) << r.err;
  }
}

TEST(CommandLine, TheScriptsDebugLinesReachTheTerminalOnlyWithVerbose) {
  // The bus menu's showroom writes a debug line every frame.
  TempFolder dir;
  const fs::path profile = dir.path / "profile";
  RunResult quiet = runTerminus("--headless --build bus --frames 120 --profile " + quoted(profile.string()), dir.path);
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.out.find("LOG: "), std::string::npos) << quiet.out;
  EXPECT_NE(quiet.out.find("SCENE: loaded 'BusMenu'"), std::string::npos) << "other lines are still said";
  std::ifstream file(profile / "terminus.log");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("LOG: 0\nLOG: the line above"), std::string::npos) << "the file has them, counted";

  RunResult verbose =
      runTerminus("--headless --build bus --frames 120 --verbose --profile " + quoted(profile.string()), dir.path);
  ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
  EXPECT_NE(verbose.out.find("LOG: 0"), std::string::npos) << verbose.out;
}

}  // namespace
}  // namespace terminus::test
