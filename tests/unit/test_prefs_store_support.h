#pragma once
// What the store's tests share: scratch folders, bytes in and out, stores made the way the
// game makes them, the disk read behind the store's back, and running as a user whom file
// permissions bind.
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "engine/sqlite_prefs_store.h"

namespace terminus::test {

namespace fs = std::filesystem;

/// A fresh folder under the system's temp folder, removed with everything in it (read-only
/// folders inside included).
struct TempDir {
  fs::path path;
  TempDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("terminus-store-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

inline std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline fs::path sidecar(const fs::path& p, std::string_view ending) {
  fs::path out = p;
  out += ending;
  return out;
}

/// Every file under `dir` (recursively) with its bytes, keyed by the path inside `dir`.
inline std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = readBytes(e.path());
  return out;
}

/// Lines "LEVEL STORE: ..." of the log (level "WARNING" or "ERROR").
inline int countLines(const Logger& log, std::string_view level) {
  int n = 0;
  for (const std::string& line : log.lines())
    if (line.rfind(std::string(level) + " STORE: ", 0) == 0) ++n;
  return n;
}

inline int troubleLines(const Logger& log) { return countLines(log, "WARNING") + countLines(log, "ERROR"); }

/// The suffixes (".broken-...") under which the store moved files aside.
inline std::vector<std::string> brokenSuffixes(const fs::path& dir) {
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

/// A store holding `values`, folded into its main file and closed, as the game leaves it at quit.
inline void makeStore(const fs::path& file, const std::map<std::string, int32_t>& values) {
  Logger quiet;
  quiet.setQuiet(true);
  auto store = SqlitePrefsStore::open(file, quiet);
  for (const auto& [key, value] : values) store->set(key, value);
  store->checkpoint();
}

/// A store of `keys` rather long keys: many pages.
inline void makeRealStore(const fs::path& file, int keys) {
  std::map<std::string, int32_t> values;
  for (int i = 0; i < keys; ++i) values["SomeRatherLongKeyName_" + std::to_string(i)] = i;
  makeStore(file, values);
}

/// Another program's database, made with plain SQLite.
inline void makeForeignDatabase(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

/// What is on disk, read with plain SQLite through its own VFS (never a test's faulty one):
/// the values, and whether PRAGMA integrity_check says "ok".
struct OnDisk {
  std::map<std::string, int32_t> values;
  std::string integrity;
};

inline OnDisk readDisk(const fs::path& file) {
  OnDisk out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, "unix") != SQLITE_OK) {
    out.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
  }
  sqlite3_busy_timeout(db, 5000);
  auto rows = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& onRow) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
      out.integrity += std::string(sql) + ": " + sqlite3_errmsg(db);
      return;
    }
    while (sqlite3_step(s) == SQLITE_ROW) onRow(s);
    sqlite3_finalize(s);
  };
  rows("PRAGMA integrity_check",
       [&](sqlite3_stmt* s) { out.integrity += reinterpret_cast<const char*>(sqlite3_column_text(s, 0)); });
  rows("SELECT key, value FROM prefs", [&](sqlite3_stmt* s) {
    out.values[std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                           size_t(sqlite3_column_bytes(s, 0)))] = sqlite3_column_int(s, 1);
  });
  sqlite3_close(db);
  return out;
}

/// Runs `body` where file permissions bind: at once for an ordinary user; for root, which
/// reads and writes whatever it likes, in a child process that has become "nobody" (so the
/// body makes its own folders). The test is skipped when root cannot give itself up.
inline void asOrdinaryUser(const std::function<void()>& body) {
  if (geteuid() != 0) {
    body();
    return;
  }
  constexpr int kCannotDropRoot = 77;
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(kCannotDropRoot);
    body();
    std::fflush(nullptr);
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDropRoot) GTEST_SKIP() << "root cannot become nobody here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the part run as nobody failed: see above";
}

}  // namespace terminus::test
