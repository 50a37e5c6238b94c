#pragma once
// The play-test runner: runs one script file headless with a fixed frame clock against a
// fresh engine (a new Host), an emptied store in the profile folder and every shared value
// at its start value. Timing follows the frame (see engine.h):
//
//   load              returns after the new scene's first begin phase
//   click, call, press, move
//                     act in step 2 of the next frame (before that frame's physics)
//   show, hide, enable, disable, set, clear
//                     act at once, between frames
//   run / expect ... within N frames
//                     run frames of the fixed frame time
//
// It writes one line per failed expectation ("file:line: expected X, got Y") and every
// dump to `out`; the caller prints the closing count. The language is in docs/playtest.md.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace terminus {
class Host;
class Registry;
}

namespace terminus::playtest {

struct RunnerConfig {
  std::filesystem::path content;  ///< the content folder (builds/, assets.json, scenes)
  std::string flow = "bus";       ///< the build a script starts in: "bus" or "jeep"
  std::filesystem::path profile;  ///< the store, the log and dumps go here; never the player's
  std::ostream* out = nullptr;    ///< failure lines and dumps
  /// The game's registrations (HostOptions::registerGame); the runner adds its probe.
  std::function<void(Registry&)> registerGame;
  /// Called once with the run's Host before its first step (a check adds its kit there).
  std::function<void(Host&)> attach{};
  /// The scene loader's cache folder (HostOptions::sceneCache); empty: none.
  std::filesystem::path sceneCache{};
};

struct FileOutcome {
  int passed = 0;
  int failed = 0;  ///< failed expectations, refused clicks, failed loads, malformed lines
};

/// Runs the script in `file`; failure lines name it as `displayName` (the path as given).
FileOutcome runPlayFile(const std::filesystem::path& file, const std::string& displayName,
                        const RunnerConfig& config);

}  // namespace terminus::playtest
