// The saved progress on disk and the data folder: values, writes that fail (a lock, a disk
// that fails once, a full disk), recovery from broken files, progress that can be read but
// not written, and the data folder. Kills of the game are in test_prefs_store_crash.cpp, the
// game on damaged profiles in test_prefs_store_game.cpp. SQLite is used here only to play
// another program: one that holds the file's write lock, or whose database sits where ours
// should be.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/data_dir.h"
#include "engine/handover_prefs_store.h"
#include "engine/sqlite_prefs_store.h"
#include "faulty_vfs.h"
#include "state/saved_keys.h"
#include "test_prefs_store_support.h"

using namespace terminus;
using namespace terminus::test;
namespace fs = std::filesystem;

namespace {

// Formats a moment in UTC as eight date digits, a T, six time digits and a Z, 16 characters in
// all. The decoy names in LaterBreakagesNeverOverwriteEarlierOnes are built from it, so it has to
// agree with the stamp the store puts in its own names.
std::string stampAt(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

struct StoreTest : testing::Test {
  TempDir dir;
  // Initialised from `dir`, so it has to stay declared after it.
  fs::path file = dir.path / "progress.db";
  Logger log;
  StoreTest() { log.setQuiet(true); }
  // Each call opens the same path with the same log. A test can close and reopen the store to see
  // what reached the disk, and line counts add up over all its opens.
  std::unique_ptr<SqlitePrefsStore> open() { return SqlitePrefsStore::open(file, log); }
};

// -- values -----------------------------------------------------------------------------

TEST_F(StoreTest, KeysAreJustTextAndValuesAreFull32BitIntegers) {
  // The keys include an empty one, quotes, SQL text, wildcards and a null byte. The explicit
  // length 10 keeps the whole of the null-byte key: three letters, the null and six letters.
  const std::pair<std::string, int32_t> cases[] = {
      {"UnLockedLevelsCity", 7},
      {"Car_2", 1},
      {"Zero", 0},
      {"Coins", INT32_MAX},
      {"Debt", INT32_MIN},
      {"MinusOne", -1},
      {"", 42},
      {"it's", 3},
      {"'; DROP TABLE prefs; --", 11},
      {"\"); DELETE FROM prefs WHERE (\"1\"=\"1", 12},
      {"%_*?", 13},
      {std::string("nul\0inside", 10), 14},
      {"Straße Nº5", 15},
  };
  {
    // This store lives in an inner scope so that it is closed before the second open; the checks
    // after it then read what was saved, not what this object remembers.
    auto store = open();
    ASSERT_TRUE(store->persistent());
    EXPECT_FALSE(store->has("Coins"));
    EXPECT_EQ(store->get("Coins"), 0);
    for (const auto& [key, value] : cases) store->set(key, value);
    store->set("Car_2", 5);  // overwrite
    // Would be true if keys were cut at their first null byte, because the key saved above begins
    // with these three letters.
    EXPECT_FALSE(store->has("nul"));
    EXPECT_FALSE(store->has("Never"));
    EXPECT_EQ(store->get("Never"), 0);
  }
  auto store = open();
  std::map<std::string, int32_t> expected(std::begin(cases), std::end(cases));
  expected["Car_2"] = 5;
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(store->has(key));
    EXPECT_EQ(store->get(key), value);
  }
  auto all = store->all();
  EXPECT_EQ((std::map<std::string, int32_t>(all.begin(), all.end())), expected);
  // Checked on the list as `all` returned it, since copying it into a map would sort it and hide a
  // wrong order.
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_EQ(troubleLines(log), 0);
}

TEST(HandoverStore, TheDemosValuesStayInMemoryAndThePlayersStoreOpensOnlyAtTheLoadAfterTheHandOver) {
  int opened = 0;
  MemoryPrefsStore* player = nullptr;
  // The factory counts its calls in `opened` and keeps a raw pointer to the store it gives away.
  // That pointer is good only while `store` owns the object, which covers its one use below.
  HandoverPrefsStore store([&]() -> std::unique_ptr<PrefsStore> {
    ++opened;
    auto p = std::make_unique<MemoryPrefsStore>();
    p->set("TotalCoins", 60);
    player = p.get();
    return p;
  });
  store.set("TotalCoins", 390);
  store.sceneLoading();  // a load of the demo's own: nothing changes hands
  EXPECT_EQ(opened, 0) << "the player's store is not even opened";
  EXPECT_EQ(store.get("TotalCoins"), 390);

  // This call only arms the change; the factory runs at the next sceneLoading. The save of 400
  // made in between therefore still lands in the demo's values, and the player's 60 is untouched.
  store.handOverAtNextLoad();
  store.set("TotalCoins", 400);  // the level ending still saves into the demo's values
  EXPECT_EQ(opened, 0);
  store.sceneLoading();
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(store.get("TotalCoins"), 60) << "the title reads the player's own progress";
  store.set("UnLockedLevelsCity", 2);
  EXPECT_EQ(player->get("UnLockedLevelsCity"), 2);
  EXPECT_EQ(store.demoValues().get("TotalCoins"), 400);
  // A further load must not run the factory again: it would build a new store with 60 coins and
  // drop the level just unlocked.
  store.sceneLoading();
  EXPECT_EQ(opened, 1);
}

TEST_F(StoreTest, ClearRemovesEverythingForGood) {
  {
    auto store = open();
    store->set("A", 1);
    store->set("B", 2);
    store->clear();
    EXPECT_FALSE(store->has("A"));
    EXPECT_TRUE(store->all().empty());
    // Saved after the clear and expected after the reopen, so the clear removes what came before
    // it without spoiling later saves.
    store->set("C", 3);
  }
  auto store = open();
  EXPECT_FALSE(store->has("A"));
  EXPECT_FALSE(store->has("B"));
  EXPECT_EQ(store->get("C"), 3);
}

TEST_F(StoreTest, CheckpointFoldsTheLogIntoTheFile) {
  auto store = open();
  for (int i = 0; i < 50; ++i) store->set(numberedKey("Car_", i), i);
  EXPECT_GT(fs::file_size(sidecar(file, "-wal")), 0u);
  store->checkpoint();
  // The log file still exists but has no length, so the checkpoint has to truncate it. A
  // checkpoint that only copies the pages back would leave the file at its old size.
  EXPECT_EQ(fs::file_size(sidecar(file, "-wal")), 0u);
  // Closes the old store first. With the assignment alone, open() would run while the old
  // connection still held the file.
  store.reset();
  store = open();
  EXPECT_EQ(store->get("Car_49"), 49);
}

// -- writes that fail -------------------------------------------------------------------

TEST_F(StoreTest, AWriteThatFailsIsKeptAndSavedLater) {
  auto store = open();
  store->set("Coins", 10);

  // Another process holds the write lock for longer than the store waits.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, whereas a plain BEGIN takes none until its first
  // write. Readers are still let in, so only the saves below fail.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->set("Coins", 20);
  store->set("Gems", 1);
  EXPECT_EQ(store->get("Coins"), 20);
  EXPECT_TRUE(store->hasUnsavedChanges());
  EXPECT_EQ(countLines(log, "ERROR"), 1);  // reported once, not per set
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // No separate retry is asked for: this save of another key has to carry the waiting Coins and
  // Gems with it.
  store->set("Level", 3);
  EXPECT_FALSE(store->hasUnsavedChanges());
  store.reset();
  store = open();
  EXPECT_EQ(store->get("Coins"), 20);
  EXPECT_EQ(store->get("Gems"), 1);
  EXPECT_EQ(store->get("Level"), 3);
}

/// The player's progress before a level is completed and a vehicle bought.
const std::map<std::string, int32_t> kProgress = {
    {std::string(keys::kUnLockedLevelsCity), 4},  {std::string(keys::kUnLockedLevelsOffroad), 12},
    {std::string(keys::kTotalCoins), 500},        {keys::carKey(1), keys::kCarBought},
    {keys::carKey(3), keys::kCarNotBought},       {keys::unlockedVehicleKey(1), keys::kVehicleUnlocked},
};

/// What the game saves on completing city level 4 (the next level opens), then on buying
/// vehicle 3 for 300 coins in the shop, with the scene load after each; `afterEachStep`
/// looks at the disk.
void completeALevelAndBuyAVehicle(SqlitePrefsStore& store, const std::function<void()>& afterEachStep) {
  // From kProgress the city levels go from 4 to 5, the coins from 500 to 200 and vehicle 3 becomes
  // bought. Amounts are read back through the store, so a save still waiting after a failure is
  // counted too.
  store.set(keys::kUnLockedLevelsCity, store.get(keys::kUnLockedLevelsCity) + 1);
  afterEachStep();
  store.checkpoint();
  afterEachStep();
  store.set(keys::kTotalCoins, store.get(keys::kTotalCoins) - 300);
  afterEachStep();
  store.set(keys::carKey(3), keys::kCarBought);
  afterEachStep();
  store.checkpoint();
  afterEachStep();
}

// Runs the same saves once to count their disk operations, then once more for each operation with
// just that one failing. Every run starts from a fresh folder holding kProgress, so the numbering
// stays the same from run to run.
TEST(StoreWriteFaults, AnyOneWriteOrSyncThatFailsLosesNothing) {
  // How many writes and syncs the two saves make, on a disk that never fails.
  long operations = 0;
  {
    TempDir dir;
    makeStore(dir.path / "progress.db", kProgress);
    // Declared before the store here and in the tests below, so the store is destroyed first and
    // can still use it while closing.
    FaultyVfs vfs;
    Logger log;
    log.setQuiet(true);
    auto store = SqlitePrefsStore::open(dir.path / "progress.db", log);
    // Zero makes no operation fail. It is called after the open, just as failNth(n) is below, so
    // that a number means the same operation in both passes.
    vfs.failNth(0);
    completeALevelAndBuyAVehicle(*store, [] {});
    operations = vfs.seen();
  }
  ASSERT_GT(operations, 0);

  for (long n = 1; n <= operations; ++n) {
    SCOPED_TRACE("failing write or sync number " + std::to_string(n));
    TempDir dir;
    const fs::path file = dir.path / "progress.db";
    makeStore(file, kProgress);
    Logger log;
    log.setQuiet(true);
    std::map<std::string, int32_t> saved = kProgress, final;
    {
      FaultyVfs vfs;
      auto store = SqlitePrefsStore::open(file, log);
      ASSERT_TRUE(store->persistent());
      vfs.failNth(n);
      // While nothing is waiting, memory and disk agree and `saved` moves forward. After a failed
      // save it stays behind: if writing the coins fails, the store answers 200 but the disk must
      // still hold 500.
      completeALevelAndBuyAVehicle(*store, [&] {
        // The disk holds the last save that went through, whole: never half of one.
        if (!store->hasUnsavedChanges()) {
          auto all = store->all();
          saved = {all.begin(), all.end()};
        }
        OnDisk disk = readDisk(file);
        EXPECT_EQ(disk.integrity, "ok");
        EXPECT_EQ(disk.values, saved);
      });
      // Shows that the chosen operation was really reached; without this a run in which nothing
      // failed would pass unnoticed.
      EXPECT_EQ(vfs.failures(), 1);
      EXPECT_EQ(troubleLines(log), 1);  // said once, whatever failed
      // The next save goes through, and takes along any that did not.
      store->set(keys::kTotalCoins, store->get(keys::kTotalCoins) + 10);
      EXPECT_FALSE(store->hasUnsavedChanges());
      auto all = store->all();
      final = {all.begin(), all.end()};
    }
    EXPECT_EQ(final.at(std::string(keys::kUnLockedLevelsCity)), 5);
    EXPECT_EQ(final.at(keys::carKey(3)), keys::kCarBought);
    // 500 at the start, less 300 for the vehicle, plus the 10 of the last save.
    EXPECT_EQ(final.at(std::string(keys::kTotalCoins)), 210);
    EXPECT_EQ(readDisk(file).values, final);
    Logger reopened;
    auto store = SqlitePrefsStore::open(file, reopened);
    EXPECT_EQ(troubleLines(reopened), 0);
    EXPECT_TRUE(brokenSuffixes(dir.path).empty());
  }
}

TEST_F(StoreTest, AFullDiskDuringPlayIsSaidOnceAndLosesNothing) {
  makeStore(file, kProgress);
  FaultyVfs vfs;
  auto store = open();
  ASSERT_TRUE(store->persistent());
  store->set(keys::kTotalCoins, 501);
  vfs.setFull(true);  // the disk fills up: no save finds room any more
  // The last value is 500 + 3000 = 3500, with checkpoints tried at 1000, 2000 and 3000. All 2999
  // failing saves and those checkpoints together may log only one line of trouble.
  for (int coin = 2; coin <= 3000; ++coin) {
    store->set(keys::kTotalCoins, 500 + coin);
    if (coin % 1000 == 0) store->checkpoint();
  }
  EXPECT_TRUE(store->hasUnsavedChanges());
  EXPECT_EQ(store->get(keys::kTotalCoins), 3500);
  EXPECT_EQ(troubleLines(log), 1);
  EXPECT_EQ(readDisk(file).integrity, "ok");

  vfs.setFull(false);
  // Saves a different key on purpose: the 3500 coins must reach the disk along with it.
  store->set(keys::carKey(3), keys::kCarBought);
  EXPECT_FALSE(store->hasUnsavedChanges());
  EXPECT_EQ(log.lines().back(), "STORE: saving progress works again");
  store.reset();
  store = open();
  EXPECT_EQ(store->get(keys::kTotalCoins), 3500);
  EXPECT_EQ(store->get(keys::carKey(3)), keys::kCarBought);
}

// -- broken files -----------------------------------------------------------------------

struct BrokenCase {
  const char* name;
  // Leaves the broken files at or beside `file`. A case may make only the sidecars and no database
  // at all.
  std::function<void(const fs::path& file)> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; otherwise it would
// print the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

const BrokenCase kBrokenCases[] = {
    {"garbage", [](const fs::path& f) { writeBytes(f, std::string(3000, 'x') + "not a database"); }},
    {"truncated database",
     [](const fs::path& f) {
       // Cutting a real store in half keeps the SQLite header at its start but loses later pages,
       // so a look at the header alone would not show the damage.
       makeRealStore(f, 3000);
       fs::resize_file(f, fs::file_size(f) / 2);
     }},
    {"header only", [](const fs::path& f) { writeBytes(f, std::string("SQLite format 3\0", 16)); }},
    {"garbage with -wal and -shm",
     [](const fs::path& f) {
       writeBytes(f, std::string(5000, '\x7f'));
       writeBytes(sidecar(f, "-wal"), "a write-ahead log of nothing");
       writeBytes(sidecar(f, "-shm"), std::string(32768, '\x01'));
     }},
    {"another program's database", [](const fs::path& f) { makeForeignDatabase(f, "CREATE TABLE scores (x);"); }},
    {"another program's marked database",
     [](const fs::path& f) { makeForeignDatabase(f, "PRAGMA application_id = 42; CREATE TABLE t (x);"); }},
    {"our mark, other tables",
     [](const fs::path& f) {
       // The mark and layout number are not enough for a file to count as the store's own: the
       // table it holds has to fit as well.
       makeForeignDatabase(f, "PRAGMA application_id = 1414680915; PRAGMA user_version = 1; "
                              "CREATE TABLE prefs (k, v);");
     }},
    {"a newer layout",
     [](const fs::path& f) {
       // The file is sound and readable; only its layout number is raised to 2. It must be moved
       // aside whole, not read as if it had the known layout.
       makeRealStore(f, 3);
       makeForeignDatabase(f, "PRAGMA user_version = 2;");
     }},
    {"-wal and -shm without their database",
     [](const fs::path& f) {
       writeBytes(sidecar(f, "-wal"), "orphaned log");
       writeBytes(sidecar(f, "-shm"), "orphaned index");
     }},
};

class BrokenStoreTest : public StoreTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenStoreTest, IsMovedAsideWholeAndAFreshStoreWorks) {
  GetParam().make(file);
  std::map<std::string, std::string> before;  // file name -> bytes
  // Taken before the open, because opening is what moves the files. It lists whatever the case
  // made, so sidecars are checked as strictly as the database.
  for (const auto& e : fs::directory_iterator(dir.path)) before[e.path().filename().string()] = readBytes(e.path());
  ASSERT_FALSE(before.empty());

  {
    auto store = open();
    ASSERT_TRUE(store->persistent());
    EXPECT_TRUE(store->all().empty());
    EXPECT_EQ(troubleLines(log), 1) << log.lines().back();
    store->set("Coins", 5);
  }
  auto suffixes = brokenSuffixes(dir.path);
  ASSERT_EQ(suffixes.size(), 1u);
  for (const auto& [name, bytes] : before) {
    SCOPED_TRACE(name);
    // The suffix goes after the full file name, sidecar ending included: progress.db-wal becomes
    // progress.db-wal.broken-... with the same suffix as its database.
    fs::path moved = dir.path / (name + suffixes[0]);
    ASSERT_TRUE(fs::exists(moved));
    EXPECT_TRUE(readBytes(moved) == bytes);
  }
  auto store = open();
  // The second open must recognise the fresh store as its own; moving it aside too would lose the
  // 5 coins and leave a second suffix.
  EXPECT_EQ(store->get("Coins"), 5);
  EXPECT_EQ(brokenSuffixes(dir.path).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenStoreTest, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                           std::string name;
                           // Test names may hold only letters, digits and underscores, so
                           // "truncated database" becomes truncated_database. Two cases must not
                           // end up with the same name.
                           for (char c : std::string(info.param.name)) name += std::isalnum(c) ? c : '_';
                           return name;
                         });

TEST_F(StoreTest, ADatabaseWithNothingInItIsSetUpWhereItIs) {
  makeForeignDatabase(file, "VACUUM");  // an SQLite file with no tables and no marks
  ASSERT_GT(fs::file_size(file), 0u);
  {
    auto store = open();
    ASSERT_TRUE(store->persistent());
    store->set("Coins", 5);
  }
  // Nothing can be lost from an empty database, so it is neither moved aside nor warned about,
  // unlike the foreign databases with tables above.
  EXPECT_EQ(troubleLines(log), 0);
  EXPECT_TRUE(brokenSuffixes(dir.path).empty());
  EXPECT_EQ(open()->get("Coins"), 5);
}

TEST_F(StoreTest, AFolderInPlaceOfTheFileIsMovedAside) {
  fs::create_directories(file);
  writeBytes(file / "inside.txt", "keep me");
  auto store = open();
  ASSERT_TRUE(store->persistent());
  store->set("A", 1);
  auto suffixes = brokenSuffixes(dir.path);
  ASSERT_EQ(suffixes.size(), 1u);
  EXPECT_EQ(readBytes(sidecar(file, suffixes[0].c_str()) / "inside.txt"), "keep me");
}

TEST_F(StoreTest, LaterBreakagesNeverOverwriteEarlierOnes) {
  // Names the store might pick during this test are taken by other files already: only the
  // -shm name, so the whole set must move on to a counter together. They cover ten minutes,
  // far longer than the test may run (CTest stops it after five), however busy the machine.
  std::time_t now = std::time(nullptr);
  std::vector<fs::path> decoys;
  // One decoy for each second, both ends included: 602 files.
  for (std::time_t t = now - 1; t <= now + 600; ++t) {
    decoys.push_back(dir.path / ("progress.db-shm.broken-" + stampAt(t)));
    writeBytes(decoys.back(), "decoy");
  }
  for (const char* content : {"first", "second", "third"}) {
    // Each round writes over the working store the round before left behind. The 2000 filler
    // characters are cut off again below to get the word back.
    writeBytes(file, std::string(2000, '#') + content);
    writeBytes(sidecar(file, "-wal"), std::string("wal of ") + content);
    auto store = open();
    ASSERT_TRUE(store->persistent());
  }
  for (const fs::path& d : decoys) EXPECT_EQ(readBytes(d), "decoy");

  std::vector<std::string> seen;
  for (const auto& e : fs::directory_iterator(dir.path)) {
    std::string name = e.path().filename().string();
    // Keeps only the moved databases; the decoys and the moved logs have -shm or -wal before
    // ".broken-" and do not match.
    if (name.rfind("progress.db.broken-", 0) != 0) continue;
    std::string suffix = name.substr(std::string("progress.db").size());
    // A plain stamp ends in Z, so a dash after it means that something was added to the stamp.
    EXPECT_NE(suffix.find("Z-"), std::string::npos) << suffix;  // moved on to a counter
    std::string content = readBytes(e.path()).substr(2000);
    EXPECT_EQ(readBytes(sidecar(file, ("-wal" + suffix).c_str())), "wal of " + content);
    seen.push_back(content);
  }
  // Folder order is not defined, so the words are sorted before they are compared.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "third"}));
}


// -- progress that cannot be written -----------------------------------------------------

/// A store as the game leaves it when it is killed: its -wal and -shm still beside it, some
/// saves only in the -wal.
void makeKilledStore(const fs::path& file, const std::map<std::string, int32_t>& values) {
  makeStore(file, values);
  Logger quiet;
  quiet.setQuiet(true);
  auto store = SqlitePrefsStore::open(file, quiet);
  store->set(keys::kTotalCoins, 777);
  const fs::path copy = sidecar(file, ".copy");
  fs::create_directories(copy);
  // Copied while the store is open, because closing the last connection folds the -wal into the
  // database and deletes it. The empty ending stands for the database itself.
  for (const char* ending : {"", "-wal", "-shm"})
    fs::copy_file(sidecar(file, ending), copy / ("progress.db" + std::string(ending)));
  // The store has to be closed before the copies go back, or its closing would work on the
  // restored files.
  store.reset();
  for (const char* ending : {"", "-wal", "-shm"})
    fs::rename(copy / ("progress.db" + std::string(ending)), sidecar(file, ending));
  fs::remove(copy);
}

TEST(StoreCannotWrite, WhatCanBeReadIsReadAndTheFileLeftAlone) {
  // The 777 was saved only in the -wal, so seeing it, and not 500, proves that the log was read
  // too.
  auto withCoins = [](int32_t coins) {
    auto v = kProgress;
    v[std::string(keys::kTotalCoins)] = coins;
    return v;
  };
  // On a folder the execute right is what lets files inside be reached; without the write right
  // none can be created, renamed or deleted.
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
  enum class Disk { Fine, Full };
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> make;
    // Kept apart from `make` because the snapshot between the two needs the files while they can
    // still be read.
    std::function<void(const fs::path& folder, const fs::path& file)> restrict;
    Disk disk;
    std::map<std::string, int32_t> expected;  // what the game sees
    const char* said;                         // part of the one warning
  };
  const Case cases[] = {
      {"a read-only file", [](const fs::path& f) { makeStore(f, kProgress); },
       [](const fs::path&, const fs::path& f) { fs::permissions(f, fs::perms::owner_read); }, Disk::Fine, kProgress,
       "the file cannot be written: Permission denied"},
      {"a read-only folder", [](const fs::path& f) { makeStore(f, kProgress); },
       [&](const fs::path& d, const fs::path&) { fs::permissions(d, readOnly); }, Disk::Fine, kProgress,
       "profile\" cannot be written: Permission denied"},
      {"a read-only folder after a kill", [](const fs::path& f) { makeKilledStore(f, kProgress); },
       [&](const fs::path& d, const fs::path&) { fs::permissions(d, readOnly); }, Disk::Fine, withCoins(777),
       "profile\" cannot be written: Permission denied"},
      {"a full disk", [](const fs::path& f) { makeStore(f, kProgress); }, [](const fs::path&, const fs::path&) {},
       Disk::Full, kProgress, "cannot be written (disk I/O error"},
      {"an unreadable file", [](const fs::path& f) { makeStore(f, kProgress); },
       [](const fs::path&, const fs::path& f) { fs::permissions(f, fs::perms::none); }, Disk::Fine, {},
       "cannot be used (it cannot be read: Permission denied) and is left as it is"},
      {"a file where the folder should be",
       [](const fs::path& f) {
         // Removes the still empty folder and puts a plain file under its name, so no progress.db
         // can exist below it.
         fs::remove(f.parent_path());
         writeBytes(f.parent_path(), "a file");
       },
       [](const fs::path&, const fs::path&) {}, Disk::Fine, {}, "cannot be made"},
  };
  // Root is not held back by permission bits, so run as root the restricted cases would still be
  // writable.
  asOrdinaryUser([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      TempDir root;
      const fs::path folder = root.path / "profile", file = folder / "progress.db";
      fs::create_directories(folder);
      c.make(file);
      auto before = snapshot(root.path);
      c.restrict(folder, file);
      Logger log;
      log.setQuiet(true);
      {
        std::optional<FaultyVfs> vfs;
        // Full before the store opens, so the open itself meets the full disk, unlike the test
        // where the disk fills during play.
        if (c.disk == Disk::Full) vfs.emplace().setFull(true);
        auto store = SqlitePrefsStore::open(file, log);
        EXPECT_FALSE(store->persistent());
        auto all = store->all();
        EXPECT_EQ((std::map<std::string, int32_t>(all.begin(), all.end())), c.expected);
        ASSERT_EQ(troubleLines(log), 1);
        EXPECT_NE(log.lines().back().find(c.said), std::string::npos) << log.lines().back();
        EXPECT_NE(log.lines().back().find("progress will not be saved this run"), std::string::npos);
        store->set(keys::kTotalCoins, 1);  // the game plays on, in memory
        store->checkpoint();
        EXPECT_EQ(store->get(keys::kTotalCoins), 1);
      }
      std::error_code ec;
      // Gives the rights back, folder first so the file can be reached, or the second snapshot
      // could not read everything. Errors go into `ec` because in some cases there is no such
      // file.
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
      auto after = snapshot(root.path);
      for (auto* files : {&before, &after}) files->erase("profile/progress.db-shm");  // an index SQLite may rebuild
      EXPECT_EQ(after.size(), before.size());
      // Indexing `after` adds an empty entry for a file that is gone, which then differs from its
      // old bytes. The sizes are compared first, before such entries can change the count.
      for (const auto& [name, bytes] : before) EXPECT_TRUE(after[name] == bytes) << name;
    }
  });
}

// -- the data folder --------------------------------------------------------------------

/// Sets (or unsets, with nullopt) an environment variable for one scope.
struct ScopedEnv {
  std::string name;
  // Empty means the variable was not set, which is not the same as set to an empty text; the
  // destructor restores either state.
  std::optional<std::string> old;
  ScopedEnv(std::string n, std::optional<std::string> value) : name(std::move(n)) {
    // Copied into a string at once, since the setenv below may make the pointer from getenv
    // invalid.
    if (const char* v = std::getenv(name.c_str())) old = v;
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  ~ScopedEnv() {
    if (old) setenv(name.c_str(), old->c_str(), 1);
    else unsetenv(name.c_str());
  }
};

TEST(DataDir, OverrideThenXdgThenHome) {
  TempDir tmp;
  const std::string root = tmp.path.string();
  struct Case {
    const char* name;
    std::string profile;
    std::optional<std::string> xdg, home;
    fs::path expected;
  };
  const Case cases[] = {
      {"--profile wins", root + "/mine", root + "/xdg", root + "/home", tmp.path / "mine"},
      {"XDG_DATA_HOME", "", root + "/xdg", root + "/home", tmp.path / "xdg" / "terminus"},
      {"HOME", "", std::nullopt, root + "/home", tmp.path / "home" / ".local" / "share" / "terminus"},
      {"empty XDG_DATA_HOME", "", "", root + "/home", tmp.path / "home" / ".local" / "share" / "terminus"},
      {"relative XDG_DATA_HOME is ignored", "", "relative/xdg", root + "/home",
       tmp.path / "home" / ".local" / "share" / "terminus"},
      {"nested profile is created", root + "/a/b/c", std::nullopt, root + "/home", tmp.path / "a" / "b" / "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both variables are set for every case and put back at the end of each round, so the real
    // home folder is never used and no case sees the values of another.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    fs::path got = dataDir(c.profile);
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(fs::is_directory(got));
  }
  // An ignored relative value must leave nothing behind either; had it been used, the folder would
  // be here in the working folder.
  EXPECT_FALSE(fs::exists("relative"));
}

TEST(DataDir, RelativeProfileIsMadeAbsolute) {
  TempDir tmp;
  fs::path cwd = fs::current_path();
  fs::current_path(tmp.path);
  fs::path got = dataDir("profiles/qa");
  // Put back before any check, so a failure cannot leave later tests working in a folder that is
  // about to be deleted.
  fs::current_path(cwd);
  EXPECT_TRUE(got.is_absolute());
  EXPECT_TRUE(fs::is_directory(tmp.path / "profiles" / "qa"));
  // Compares the folders themselves, not their spelling, which may differ if the temporary path
  // goes through a symbolic link.
  EXPECT_TRUE(fs::equivalent(got, tmp.path / "profiles" / "qa"));
}

TEST(DataDir, FoldersItMakesAreTheUsersAlone) {
  TempDir tmp;
  fs::create_directories(tmp.path / "shared");
  fs::permissions(tmp.path / "shared", fs::perms::all);
  // With this mask a folder made with default rights gets 0755, readable by everyone, so the
  // checks pass only if dataDir narrows the rights itself. The mask belongs to the whole process
  // and is restored right after the call.
  const mode_t oldMask = umask(022);
  fs::path got = dataDir(tmp.path / "shared" / "a" / "b");
  umask(oldMask);
  const fs::perms others = fs::perms::group_all | fs::perms::others_all;
  // The folder in between is checked as well as the last one, since both are made by the same
  // call.
  for (const fs::path& made : {tmp.path / "shared" / "a", got}) {
    SCOPED_TRACE(made);
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::owner_all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(made).permissions() & others, fs::perms::none);
  }
  EXPECT_EQ(fs::status(tmp.path / "shared").permissions(), fs::perms::all);  // not ours to change
}

}  // namespace
