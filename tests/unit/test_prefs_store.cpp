// The saved progress on disk and the data folder: values, durability across reopen and
// SIGKILL, recovery from broken files, and the in-memory fallback. SQLite is used here only
// to play another program: one that holds the file's write lock, or whose database sits
// where ours should be.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "engine/data_dir.h"
#include "engine/sqlite_prefs_store.h"

using namespace terminus;
namespace fs = std::filesystem;

namespace {

/// A fresh folder under the system's temp folder, removed with everything in it.
struct TempDir {
  fs::path path;
  TempDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("terminus-store-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
};

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

fs::path sidecar(const fs::path& p, const char* ending) {
  fs::path out = p;
  out += ending;
  return out;
}

int countLines(const Logger& log, std::string_view level) {
  int n = 0;
  for (const std::string& line : log.lines())
    if (line.rfind(std::string(level) + " STORE: ", 0) == 0) ++n;
  return n;
}

/// The suffixes (".broken-...") under which the store moved files aside.
std::vector<std::string> brokenSuffixes(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    for (const char* base : {"progress.db.broken-", "progress.db-wal.broken-", "progress.db-shm.broken-"}) {
      if (name.rfind(base, 0) != 0) continue;
      std::string suffix = name.substr(name.find(".broken-"));
      if (std::find(out.begin(), out.end(), suffix) == out.end()) out.push_back(suffix);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string stampAt(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

struct StoreTest : testing::Test {
  TempDir dir;
  fs::path file = dir.path / "progress.db";
  Logger log;
  StoreTest() { log.setQuiet(true); }
  std::unique_ptr<SqlitePrefsStore> open() { return SqlitePrefsStore::open(file, log); }
};

// -- values -----------------------------------------------------------------------------

TEST_F(StoreTest, KeysAreJustTextAndValuesAreFull32BitIntegers) {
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
    auto store = open();
    ASSERT_TRUE(store->persistent());
    EXPECT_FALSE(store->has("Coins"));
    EXPECT_EQ(store->get("Coins"), 0);
    for (const auto& [key, value] : cases) store->set(key, value);
    store->set("Car_2", 5);  // overwrite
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
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_EQ(countLines(log, "ERROR") + countLines(log, "WARNING"), 0);
}

TEST_F(StoreTest, ClearRemovesEverythingForGood) {
  {
    auto store = open();
    store->set("A", 1);
    store->set("B", 2);
    store->clear();
    EXPECT_FALSE(store->has("A"));
    EXPECT_TRUE(store->all().empty());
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
  EXPECT_EQ(fs::file_size(sidecar(file, "-wal")), 0u);
  store.reset();
  store = open();
  EXPECT_EQ(store->get("Car_49"), 49);
}

// -- durability -------------------------------------------------------------------------

TEST_F(StoreTest, EverySetThatReturnedSurvivesSigkill) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The game: saves as fast as it can and reports each set() that has returned.
    close(fds[0]);
    Logger childLog;
    childLog.setQuiet(true);
    auto store = SqlitePrefsStore::open(file, childLog);
    for (int32_t i = 1;; ++i) {
      store->set("Counter", i);
      store->set(numberedKey("Level_", i), i);
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
    }
  }
  close(fds[1]);
  int32_t reported = 0, n = 0;
  while (reported < 300 && read(fds[0], &n, sizeof n) == sizeof n) reported = n;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(reported, 300);

  auto store = open();
  ASSERT_TRUE(store->persistent());
  EXPECT_GE(store->get("Counter"), reported);
  for (int32_t i = 1; i <= reported; ++i) ASSERT_EQ(store->get(numberedKey("Level_", i)), i) << i;
  EXPECT_EQ(countLines(log, "ERROR"), 0);
}

TEST_F(StoreTest, AWriteThatFailsIsKeptAndSavedLater) {
  auto store = open();
  store->set("Coins", 10);

  // Another process holds the write lock for longer than the store waits.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->set("Coins", 20);
  store->set("Gems", 1);
  EXPECT_EQ(store->get("Coins"), 20);
  EXPECT_TRUE(store->hasUnsavedChanges());
  EXPECT_EQ(countLines(log, "ERROR"), 1);  // reported once, not per set
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  store->set("Level", 3);
  EXPECT_FALSE(store->hasUnsavedChanges());
  store.reset();
  store = open();
  EXPECT_EQ(store->get("Coins"), 20);
  EXPECT_EQ(store->get("Gems"), 1);
  EXPECT_EQ(store->get("Level"), 3);
}

// -- broken files -----------------------------------------------------------------------

void makeRealStore(const fs::path& file, int keys) {
  Logger quiet;
  quiet.setQuiet(true);
  auto store = SqlitePrefsStore::open(file, quiet);
  for (int i = 0; i < keys; ++i) store->set("SomeRatherLongKeyName_" + std::to_string(i), i);
  store->checkpoint();
}

void makeForeignDatabase(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

struct BrokenCase {
  const char* name;
  std::function<void(const fs::path& file)> make;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

const BrokenCase kBrokenCases[] = {
    {"garbage", [](const fs::path& f) { writeBytes(f, std::string(3000, 'x') + "not a database"); }},
    {"truncated database",
     [](const fs::path& f) {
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
       makeForeignDatabase(f, "PRAGMA application_id = 1414680915; PRAGMA user_version = 1; "
                              "CREATE TABLE prefs (k, v);");
     }},
    {"a newer layout",
     [](const fs::path& f) {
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
  for (const auto& e : fs::directory_iterator(dir.path)) before[e.path().filename().string()] = readBytes(e.path());
  ASSERT_FALSE(before.empty());

  {
    auto store = open();
    ASSERT_TRUE(store->persistent());
    EXPECT_TRUE(store->all().empty());
    EXPECT_EQ(countLines(log, "ERROR") + countLines(log, "WARNING"), 1) << log.lines().back();
    store->set("Coins", 5);
  }
  auto suffixes = brokenSuffixes(dir.path);
  ASSERT_EQ(suffixes.size(), 1u);
  for (const auto& [name, bytes] : before) {
    SCOPED_TRACE(name);
    fs::path moved = dir.path / (name + suffixes[0]);
    ASSERT_TRUE(fs::exists(moved));
    EXPECT_TRUE(readBytes(moved) == bytes);
  }
  auto store = open();
  EXPECT_EQ(store->get("Coins"), 5);
  EXPECT_EQ(brokenSuffixes(dir.path).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenStoreTest, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                           std::string name;
                           for (char c : std::string(info.param.name)) name += std::isalnum(c) ? c : '_';
                           return name;
                         });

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
  for (std::time_t t = now - 1; t <= now + 600; ++t) {
    decoys.push_back(dir.path / ("progress.db-shm.broken-" + stampAt(t)));
    writeBytes(decoys.back(), "decoy");
  }
  for (const char* content : {"first", "second", "third"}) {
    writeBytes(file, std::string(2000, '#') + content);
    writeBytes(sidecar(file, "-wal"), std::string("wal of ") + content);
    auto store = open();
    ASSERT_TRUE(store->persistent());
  }
  for (const fs::path& d : decoys) EXPECT_EQ(readBytes(d), "decoy");

  std::vector<std::string> seen;
  for (const auto& e : fs::directory_iterator(dir.path)) {
    std::string name = e.path().filename().string();
    if (name.rfind("progress.db.broken-", 0) != 0) continue;
    std::string suffix = name.substr(std::string("progress.db").size());
    EXPECT_NE(suffix.find("Z-"), std::string::npos) << suffix;  // moved on to a counter
    std::string content = readBytes(e.path()).substr(2000);
    EXPECT_EQ(readBytes(sidecar(file, ("-wal" + suffix).c_str())), "wal of " + content);
    seen.push_back(content);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "third"}));
}

// -- nowhere to write -------------------------------------------------------------------

TEST_F(StoreTest, AnUnwritableFolderGivesAStoreInMemory) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& root)> make;  // returns the store's file
    bool needsPermissions;                               // root ignores folder permissions
  };
  const Case cases[] = {
      {"a file where the folder should be",
       [](const fs::path& root) {
         writeBytes(root / "profile", "a file");
         return root / "profile" / "progress.db";
       },
       false},
      {"a read-only folder",
       [](const fs::path& root) {
         fs::create_directories(root / "ro");
         makeRealStore(root / "ro" / "progress.db", 2);
         fs::permissions(root / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return root / "ro" / "progress.db";
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsPermissions && geteuid() == 0) continue;
    TempDir root;
    fs::path target = c.make(root.path);
    std::map<fs::path, std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(root.path))
      if (e.is_regular_file()) before[e.path()] = readBytes(e.path());

    Logger quiet;
    quiet.setQuiet(true);
    auto store = SqlitePrefsStore::open(target, quiet);
    EXPECT_FALSE(store->persistent());
    ASSERT_EQ(countLines(quiet, "WARNING"), 1);
    EXPECT_NE(quiet.lines().back().find("will not be saved"), std::string::npos);
    store->set("Coins", 9);
    store->checkpoint();
    EXPECT_EQ(store->get("Coins"), 9);
    store->clear();
    EXPECT_FALSE(store->has("Coins"));
    store.reset();
    for (const auto& [path, bytes] : before) EXPECT_TRUE(readBytes(path) == bytes) << path;
    std::error_code ec;
    fs::permissions(root.path / "ro", fs::perms::owner_all, fs::perm_options::add, ec);
  }
}

// -- the data folder --------------------------------------------------------------------

/// Sets (or unsets, with nullopt) an environment variable for one scope.
struct ScopedEnv {
  std::string name;
  std::optional<std::string> old;
  ScopedEnv(std::string n, std::optional<std::string> value) : name(std::move(n)) {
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
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    fs::path got = dataDir(c.profile);
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(fs::is_directory(got));
  }
  EXPECT_FALSE(fs::exists("relative"));
}

TEST(DataDir, RelativeProfileIsMadeAbsolute) {
  TempDir tmp;
  fs::path cwd = fs::current_path();
  fs::current_path(tmp.path);
  fs::path got = dataDir("profiles/qa");
  fs::current_path(cwd);
  EXPECT_TRUE(got.is_absolute());
  EXPECT_TRUE(fs::is_directory(tmp.path / "profiles" / "qa"));
  EXPECT_TRUE(fs::equivalent(got, tmp.path / "profiles" / "qa"));
}

}  // namespace
