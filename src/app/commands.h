#pragma once
// The commands of the terminus executable. Exit codes (also in the README):
//   0 success; 1 a check failed (playtest expectation or a malformed play-test script,
//   content check, benchmark check); 2 bad command line; 3 bad content (a scene or manifest
//   that does not load, or no content folder); 4 the platform cannot run the game (no
//   display, no GL 3.3 / GLES 3.0).
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace terminus::app {

enum ExitCode : int { kOk = 0, kCheckFailed = 1, kUsage = 2, kBadContent = 3, kNoPlatform = 4, kDisplayLost = 5 };

struct Options {
  std::filesystem::path profile;  // empty: the default data folder
  std::filesystem::path content;  // the content folder (engine/content_dir.h: how it is found)
  std::string contentFrom;        // how it was found, for the log: "installed", "--content", ...
  std::string build = "bus";      // "bus" or "jeep"
  bool buildChosen = false;       // --build was given: the title screen is skipped
  int level = 0;                  // --level N: that level of the flow, as its menu button opens it; 0: none
  bool headless = false;
  bool verbose = false;           // --verbose: the scripts' debug lines on the terminal too
  std::optional<std::pair<int, int>> size;  // --size WxH: the window for this run
  bool fullscreen = false;        // --fullscreen: this run
  bool touch = false;             // --touch: the on-screen controls from the start
  int frames = 0;                 // frames to run (0: headless a default run, windowed until quit)
  std::filesystem::path screenshot;  // windowed: save the last frame here as a PNG
  std::filesystem::path scene;       // play this scene file instead of the build's first scene
  std::filesystem::path cache;       // the scene loader's cache folder; empty: none (TERMINUS_CACHE=off)
  std::filesystem::path record;      // --record: keep a replay of the run here
};

/// terminus drive: which level, and what the drive does besides driving.
struct DriveOptions {
  int level = 1;
  double pauseAt = 0;    // seconds of frames: press pause here (0: never)
  double pauseFor = 3;   // and resume after this many
  bool intoWater = false;  // drive into the nearest water's fail volume
};

/// terminus replay FILE: what to do with it.
struct ReplayOptions {
  std::filesystem::path file;
  bool untilFault = false;  // stop on the frame of the first fault and say it (headless)
  bool headless = false;    // no window even where there is a display
};

/// The attract demo's choice of levels (--levels): every level of each flow from 1 to
/// `upTo`, or the numbers listed.
struct DemoLevels {
  int upTo = 0;              // 0: use `listed`
  std::vector<int> listed{};
};

/// "3" (levels 1 to 3), "1,5,11", or "all" (every level of each flow); nothing and `error`
/// for anything else.
std::optional<DemoLevels> parseDemoLevels(const std::string& text, std::string& error);
inline constexpr int kAllLevels = 999;

/// Who drives the demo's levels (--driver): the vehicle's autopilot along the level's
/// route, or the guide driver from what the screen shows (engine/guide_driver.h).
enum class DemoWheel { Autopilot, Guide };

int runGame(const Options& o);
int runDemo(const Options& o, const DemoLevels& levels, DemoWheel wheel = DemoWheel::Autopilot);
int runPlaytests(const Options& o, const std::vector<std::string>& files);
int runCheckContent(const Options& o);
int runBenchScheduler(const Options& o, const std::string& workload);
/// bench-triggers multiplies its 2,000 volumes by 1 to this.
inline constexpr int kMostVolumeScale = 64;
int runBenchTriggers(const Options& o, int volumeScale);
int runBenchTraffic(const Options& o, int loopPoints);
int runBenchJeep(const Options& o, int loads);
int runBenchLoad(const Options& o, int repeat);
/// Exit 0: the replay ended in the recorded state; 1: it did not (the first differing
/// frames named), or the window was closed before its end; 3: the file is refused (other
/// content, other format, damaged); 4: no window could open where one was needed.
int runReplay(const Options& o, const ReplayOptions& r);
/// Drives a level by keys and records it; o.record names the file.
int runDrive(const Options& o, const DriveOptions& d);

}  // namespace terminus::app
