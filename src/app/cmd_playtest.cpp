// terminus playtest FILE.play... [--profile DIR]: runs play-test scripts headless and
// prints one line per failed expectation, then "N passed, N failed".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "app/commands.h"
#include "engine/playtest/playtest_runner.h"
#include "game/register_game.h"

namespace terminus::app {

namespace {

namespace fs = std::filesystem;

// Without --profile the scripts get a folder of their own that is removed afterwards: a
// play-test empties its store, and that must never be the player's saved progress.
class ScratchProfile {
 public:
  ScratchProfile() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "terminus-playtest-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~ScratchProfile() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

int runPlaytests(const Options& o, const std::vector<std::string>& files) {
  std::optional<ScratchProfile> scratch;
  playtest::RunnerConfig config;
  config.content = o.content;
  config.flow = o.build;
  config.out = &std::cout;
  config.registerGame = registerGame;
  config.sceneCache = o.cache;
  if (o.profile.empty()) {
    scratch.emplace();
    if (scratch->path().empty()) {
      std::fprintf(stderr, "terminus: cannot create a folder for the play-test's store; pass --profile DIR\n");
      return kUsage;
    }
    config.profile = scratch->path();
  } else {
    config.profile = o.profile;
  }

  int passed = 0, failed = 0;
  for (auto& file : files) {
    playtest::FileOutcome r = playtest::runPlayFile(file, file, config);
    passed += r.passed;
    failed += r.failed;
  }
  std::cout << passed << " passed, " << failed << " failed" << std::endl;
  return failed > 0 ? kCheckFailed : kOk;
}

}  // namespace terminus::app
