#pragma once
// The commands of the terminus executable. Exit codes (also in the README):
//   0 success; 1 a check failed (playtest expectation or a malformed play-test script,
//   content check, benchmark check); 2 bad command line; 3 bad content (a scene or manifest
//   that does not load, or no content folder); 4 the platform cannot run the game (no
//   display, no GL 3.3 / GLES 3.0).
#include <filesystem>
#include <string>
#include <vector>

namespace terminus::app {

enum ExitCode : int { kOk = 0, kCheckFailed = 1, kUsage = 2, kBadContent = 3, kNoPlatform = 4 };

struct Options {
  std::filesystem::path profile;  // empty: the default data folder
  std::filesystem::path content;  // the content folder (engine/content_dir.h: how it is found)
  std::string contentFrom;        // how it was found, for the log: "installed", "--content", ...
  std::string build = "bus";      // "bus" or "jeep"
  bool headless = false;
  int frames = 0;                 // frames to run (0: headless a default run, windowed until quit)
  std::filesystem::path screenshot;  // windowed: save the last frame here as a PNG
  std::filesystem::path scene;       // play this scene file instead of the build's first scene
};

int runGame(const Options& o);
int runDemo(const Options& o);
int runPlaytests(const Options& o, const std::vector<std::string>& files);
int runCheckContent(const Options& o);
int runBenchScheduler(const Options& o, const std::string& workload);
int runBenchTriggers(const Options& o, int volumeScale);
int runBenchTraffic(const Options& o, int loopPoints);
int runBenchLoad(const Options& o, int repeat);

}  // namespace terminus::app
