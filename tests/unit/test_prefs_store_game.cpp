// The game on a damaged profile: `terminus --headless` started on a data folder whose store
// was damaged in one of the ways disks and people damage files. Each time the game reaches
// its menu, a damaged file is kept aside under a timestamped name, the player's log says what
// happened, and the next start is quiet and keeps what was set aside. Also the command line's
// side of the data folder: an empty --profile is refused.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <string>

#include "run_terminus.h"
#include "state/saved_keys.h"
#include "test_prefs_store_support.h"

using namespace terminus;
using namespace terminus::test;
namespace fs = std::filesystem;

namespace {

const std::map<std::string, int32_t> kProgress = {
    {std::string(keys::kUnLockedLevelsCity), 4},
    {std::string(keys::kTotalCoins), 500},
    {keys::carKey(2), keys::kCarBought},
};

/// A -wal of another database, as a copied or restored folder may leave beside the store.
void putForeignJournal(const fs::path& wal) {
  TempDir other;
  const fs::path db = other.path / "other.db";
  sqlite3* h = nullptr;
  sqlite3_open(db.c_str(), &h);
  sqlite3_exec(h,
               "PRAGMA journal_mode=WAL; CREATE TABLE scores (name TEXT, points INTEGER); "
               "INSERT INTO scores VALUES ('ann', 3);",
               nullptr, nullptr, nullptr);
  sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(h);
  fs::copy_file(sidecar(db, "-wal"), wal);
}

/// Bytes changed at seeded places past the header, as a failing disk or cable changes them.
void flipBytes(const fs::path& file, int count) {
  std::string bytes = readBytes(file);
  std::mt19937_64 rng(7);
  for (int i = 0; i < count; ++i) bytes[100 + rng() % (bytes.size() - 100)] ^= char(1 + rng() % 255);
  writeBytes(file, bytes);
}

struct GameRun {
  RunResult result;
  std::string log;  // the player's log file, all of it
};

GameRun startTheGame(const fs::path& profile, const fs::path& scratch) {
  GameRun run;
  run.result = runTerminus("--headless --frames 2 --profile " + quoted(profile.string()), scratch);
  run.log = readBytes(profile / "terminus.log");
  return run;
}

bool reachedTheMenu(const GameRun& run) {
  return run.result.exitCode == 0 && run.result.out.find("SCENE: loaded 'BusMenu'") != std::string::npos;
}

TEST(GameOnADamagedProfile, ReachesItsMenuKeepsTheDamageAsideAndSaysSo) {
  enum Kept { TheFile, TheJournal, Nothing };
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& file)> damage;  // on a store of kProgress
    Kept kept;
    const char* said;  // in the log's STORE line
  };
  const Case cases[] = {
      {"truncated to 0 bytes", [](const fs::path&, const fs::path& f) { fs::resize_file(f, 0); }, TheFile,
       "is unusable (it is empty: whatever it held is gone)"},
      {"truncated mid-page",
       [](const fs::path&, const fs::path& f) {
         makeRealStore(f, 3000);
         fs::resize_file(f, fs::file_size(f) / 2 + 1000);
       },
       TheFile, "is unusable (it fails its integrity check"},
      {"bytes flipped",
       [](const fs::path&, const fs::path& f) {
         makeRealStore(f, 3000);
         flipBytes(f, 40);
       },
       TheFile, "is unusable (it fails its integrity check"},
      {"a file of another type",
       [](const fs::path&, const fs::path& f) {
         writeBytes(f, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(500, '\0'));
       },
       TheFile, "is unusable (it is not a database)"},
      {"another database's -wal beside it",
       [](const fs::path&, const fs::path& f) { putForeignJournal(sidecar(f, "-wal")); }, TheJournal,
       "does not belong with it (it is a database of another program)"},
      {"a -wal that is no journal beside it",
       [](const fs::path&, const fs::path& f) { writeBytes(sidecar(f, "-wal"), std::string(4000, 'w')); }, TheJournal,
       "does not belong with it (the journal is not an SQLite journal)"},
      {"a read-only folder",
       [](const fs::path& d, const fs::path&) { fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec); },
       Nothing, "cannot be written"},
  };
  const std::regex asideName(R"(progress\.db(-wal)?\.broken-\d{8}T\d{6}Z)");

  asOrdinaryUser([&] {
    if (access(TERMINUS_BINARY, X_OK) != 0) GTEST_SKIP() << "the game cannot be run by this user";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      TempDir root;
      const fs::path profile = root.path / "profile", file = profile / "progress.db";
      fs::create_directories(profile);
      makeStore(file, kProgress);
      c.damage(profile, file);
      const fs::path damaged = c.kept == TheJournal ? sidecar(file, "-wal") : file;
      const std::string damagedBytes = readBytes(damaged);

      const GameRun first = startTheGame(profile, root.path);
      EXPECT_TRUE(reachedTheMenu(first)) << first.result.err;
      // Warnings and errors reach stderr, and the log file wherever it can be written.
      const std::string& told = c.kept == Nothing ? first.result.err : first.log;
      EXPECT_NE(told.find(c.said), std::string::npos) << told;
      if (c.kept == TheFile) {
        EXPECT_NE(told.find("starting with no saved progress"), std::string::npos);
      } else {
        const std::string keysLine = "keys: " + std::to_string(kProgress.size()),
                          keysRead = std::to_string(kProgress.size()) + " saved keys are read";
        EXPECT_TRUE(first.result.out.find(keysLine) != std::string::npos || told.find(keysRead) != std::string::npos)
            << first.result.out << told;
      }

      std::vector<fs::path> aside;
      for (const auto& e : fs::directory_iterator(profile))
        if (e.path().filename().string().find(".broken-") != std::string::npos) aside.push_back(e.path());
      if (c.kept == Nothing) {
        EXPECT_TRUE(aside.empty());
        EXPECT_TRUE(readBytes(file) == damagedBytes);
        continue;
      }
      const fs::path expectedName = c.kept == TheJournal ? sidecar(file, "-wal") : file;
      ASSERT_EQ(aside.size(), 1u) << "only the damaged file is set aside";
      EXPECT_TRUE(std::regex_match(aside[0].filename().string(), asideName)) << aside[0];
      EXPECT_EQ(aside[0].string().substr(0, expectedName.string().size() + 8), expectedName.string() + ".broken-");
      EXPECT_TRUE(readBytes(aside[0]) == damagedBytes);

      const GameRun second = startTheGame(profile, root.path);
      EXPECT_TRUE(reachedTheMenu(second)) << second.result.err;
      EXPECT_EQ(second.result.err.find("STORE:"), std::string::npos) << second.result.err;
      EXPECT_TRUE(readBytes(aside[0]) == damagedBytes) << "what was set aside stays as it was";
    }
  });
}

TEST(DemoOnAPlayersProfile, LeavesEverySavedKeyByteForByte) {
  // The demo plays bus and jeep levels to their complete panels, which open levels, add
  // coins and pick vehicles: none of it may reach the player's store, headless or windowed.
  struct Case {
    const char* name;
    std::string args;
    bool toTheEnd;  // both levels played to their complete panels
  };
  const Case cases[] = {
      {"headless", "demo --headless --levels 1", true},
      // Rendering is slow on a machine without a GPU: two seconds of the first level.
      {"in a window", "demo --levels 1 --frames 120 --size 640x360", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const fs::path profile = root.path / "profile", file = profile / "progress.db";
    fs::create_directories(profile);
    makeStore(file, kProgress);
    auto before = snapshot(profile);
    const fs::path runtime = root.path / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    RunResult r = runTerminus(c.args + " --profile " + quoted(profile.string()), root.path,
                              "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                              "XDG_RUNTIME_DIR=" + quoted(runtime.string()) +
                                  " XDG_CONFIG_HOME=" + quoted((root.path / "config").string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("demo: bus level 1: started"), std::string::npos) << r.out;
    if (c.toTheEnd) {
      EXPECT_NE(r.out.find("demo: bus level 1: complete"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("demo: jeep level 1: complete"), std::string::npos) << r.out;
    }
    auto after = snapshot(profile);
    const std::string log = after["terminus.log"];
    EXPECT_NE(log.find("the demo plays on a profile of its own"), std::string::npos) << log;
    before.erase("terminus.log");
    after.erase("terminus.log");
    EXPECT_TRUE(before == after) << "the store's files are as they were";
    Logger quiet;
    quiet.setQuiet(true);
    auto store = SqlitePrefsStore::open(file, quiet);
    for (const auto& [key, value] : kProgress) EXPECT_EQ(store->get(key), value) << key;
  }
}

// A file size limit (ulimit -f) once killed the game with SIGXFSZ in the middle of a save.
// A play-test that saves thousands of keys under a limit the store soon passes: the game
// runs to its end, the failed save is said once like a full disk, and the store stays sound.
TEST(GameOnADamagedProfile, AFileSizeLimitFailsTheSaveLikeAFullDiskAndTheGameGoesOn) {
  TempDir scratch;
  const fs::path play = scratch.path / "saves.play";
  {
    std::ofstream out(play);
    for (int i = 0; i < 3000; ++i) out << "set saved Key" << i << std::string(100, 'k') << " " << i << "\n";
    out << "run 1 frames\n";
  }
  const fs::path profile = scratch.path / "profile";
  // 1,000 blocks of 512 bytes: enough to start, far from enough for every save.
  RunResult r = runTerminus("playtest " + quoted(play.string()) + " --profile " + quoted(profile.string()),
                            scratch.path, "ulimit -f 1000 &&");
  EXPECT_EQ(r.exitCode, 0) << "not killed by the limit: " << r.err.substr(0, 2000);
  std::size_t said = 0;
  for (std::size_t at = r.err.find("could not save progress"); at != std::string::npos;
       at = r.err.find("could not save progress", at + 1))
    ++said;
  EXPECT_EQ(said, 1u) << r.err.substr(0, 2000);
}

TEST(GameCommandLine, AnEmptyProfileIsRefusedAndTouchesNoDataFolder) {
  TempDir scratch;
  const fs::path home = scratch.path / "home", xdg = scratch.path / "xdg";
  const std::string env = "HOME=" + quoted(home.string()) + " XDG_DATA_HOME=" + quoted(xdg.string());
  for (const char* args :
       {"--headless --frames 1 --profile ''", "--headless --frames 1 --profile=", "demo --profile ''"}) {
    SCOPED_TRACE(args);
    RunResult r = runTerminus(args, scratch.path, env);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--profile"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(home));
    EXPECT_FALSE(fs::exists(xdg));
  }
}

}  // namespace
