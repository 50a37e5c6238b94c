// Kills of the game while it saves. A small child program (tests/helpers/
// store_crash_child.cpp) plays a long session the way the game saves it (coin pickups,
// unlocks, purchases, scene loads; tests/unit/play_session.h), acknowledging each step on a
// pipe once it has returned, and is killed with SIGKILL after a seeded number of
// acknowledgements, while it goes on saving. The parent then opens the store as the next
// start of the game would: every acknowledged save is there, nothing holds a value that was
// never saved, and the file passes its integrity check. No clock is involved: the kill point
// is counted in acknowledgements. TERMINUS_CRASH_SEED=N replays a failure's rounds.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sqlite_prefs_store.h"
#include "play_session.h"
#include "test_prefs_store_support.h"

using namespace terminus;
using namespace terminus::test;
namespace fs = std::filesystem;

namespace {

uint64_t crashSeed() {
  if (const char* s = std::getenv("TERMINUS_CRASH_SEED"); s && *s) return std::strtoull(s, nullptr, 10);
  return 20261223;
}

/// Starts the child (tests/helpers/store_crash_child.cpp) on `session`, kills it after at
/// least `killAfter` acknowledged steps (0: while it opens the store), and returns how many
/// steps it acknowledged in all.
uint64_t playAndKill(const fs::path& file, const PlaySession& session, uint64_t killAfter) {
  const fs::path sessionFile = sidecar(file, ".session");
  {
    std::ofstream out(sessionFile);
    session.write(out);
  }
  int fds[2];
  if (pipe(fds) != 0) ADD_FAILURE() << "no pipe";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  const std::string program = TERMINUS_STORE_CRASH_CHILD, store = file.string(), state = sessionFile.string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(store.c_str()),
                  const_cast<char*>(state.c_str()), nullptr};
  // Under the sanitizers: a killed child never reaches the leak check, and setting it up
  // would double what a round costs.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("ASAN_OPTIONS=", 0) != 0) env.emplace_back(*e);
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  EXPECT_EQ(spawned, 0) << "cannot start " << program;
  uint64_t acked = 0, n = 0;
  if (spawned == 0) {
    while (acked < killAfter && read(fds[0], &n, sizeof n) == sizeof n) acked = n;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (read(fds[0], &n, sizeof n) == sizeof n) acked = n;  // those still in the pipe count too
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended by itself (exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
  }
  close(fds[0]);
  fs::remove(sessionFile);
  return acked;
}

/// The store's files as the kill left them, to put back after the parent's look: the next
/// child then opens a store that was killed, not one closed cleanly.
struct KilledFiles {
  std::map<std::string, std::string> bytes;
  explicit KilledFiles(const fs::path& file) {
    for (const char* ending : {"", "-wal", "-shm"})
      if (fs::exists(sidecar(file, ending))) bytes[ending] = readBytes(sidecar(file, ending));
  }
  void restore(const fs::path& file) const {
    for (const char* ending : {"", "-wal", "-shm"}) {
      auto it = bytes.find(ending);
      if (it == bytes.end())
        fs::remove(sidecar(file, ending));
      else
        writeBytes(sidecar(file, ending), it->second);
    }
  }
};

/// The store after a kill, opened as the game's next start opens it: which of the two
/// sessions (all acknowledged steps, or one more) it matches; nullopt, with a failure, if
/// neither.
std::optional<bool> holdsOneOf(const fs::path& file, const PlaySession& acknowledged, const PlaySession& onePast) {
  EXPECT_EQ(readDisk(file).integrity, "ok");
  Logger log;
  log.setQuiet(true);
  auto store = SqlitePrefsStore::open(file, log);
  EXPECT_TRUE(store->persistent());
  EXPECT_EQ(troubleLines(log), 0) << log.lines().back();
  EXPECT_TRUE(brokenSuffixes(file.parent_path()).empty());
  auto all = store->all();
  const std::map<std::string, int32_t> got(all.begin(), all.end());
  if (got == acknowledged.saved()) return false;
  if (got == onePast.saved()) return true;
  ADD_FAILURE() << "the store holds neither the acknowledged saves nor one more";
  for (const auto& [key, value] : acknowledged.saved())
    if (got.count(key) == 0 || got.at(key) != value)
      ADD_FAILURE() << key << ": acknowledged " << value << ", found "
                    << (got.count(key) ? std::to_string(got.at(key)) : "nothing");
  return std::nullopt;
}

TEST(StoreCrash, EveryAcknowledgedSaveSurvivesKillsAtRandomPoints) {
  const uint64_t seed = crashSeed();
  std::mt19937_64 rng(seed);
  TempDir dir;
  const fs::path file = dir.path / "progress.db";
  PlaySession played(seed);  // the steps the disk holds
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
    const uint64_t killAfter = rng() % 100;
    const uint64_t acked = playAndKill(file, played, killAfter);
    ASSERT_GE(acked, killAfter);

    PlaySession acknowledged = played;
    acknowledged.skip(acked);
    PlaySession onePast = acknowledged;
    onePast.skip(1);
    const KilledFiles killed(file);
    std::optional<bool> past = holdsOneOf(file, acknowledged, onePast);
    ASSERT_TRUE(past.has_value());
    ASSERT_FALSE(testing::Test::HasFailure());
    played = *past ? onePast : acknowledged;
    killed.restore(file);
  }
}

TEST(StoreCrash, AKillWhileTheStoreIsMadeLeavesNothingBroken) {
  const uint64_t seed = crashSeed();
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
    TempDir dir;
    const fs::path file = dir.path / "progress.db";
    PlaySession fresh(seed + uint64_t(round));
    const uint64_t acked = playAndKill(file, fresh, rng() % 2);
    PlaySession acknowledged = fresh;
    acknowledged.skip(acked);
    PlaySession onePast = acknowledged;
    onePast.skip(1);
    if (fs::exists(file))
      ASSERT_TRUE(holdsOneOf(file, acknowledged, onePast).has_value());
    else
      EXPECT_EQ(acked, 0u);
    // Whatever the kill left, the next start works, and leaves nothing but the store.
    Logger log;
    log.setQuiet(true);
    auto store = SqlitePrefsStore::open(file, log);
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(troubleLines(log), 0);
    store.reset();
    for (const auto& e : fs::directory_iterator(dir.path)) EXPECT_EQ(e.path(), file);
  }
}

}  // namespace
