#pragma once
// The saved progress: a PrefsStore kept in one SQLite file of the data folder.
//
// Every set() is its own transaction (WAL journal, synchronous=NORMAL): once it returns, the
// value survives a crash or kill of the game; a power cut may lose the last few sets. Reads
// come from a copy held in memory, so get() never touches the disk.
//
// A file that cannot be used (not a database, damaged, not ours, unopenable) is moved aside
// with its -wal and -shm files under one timestamp, never overwritten or deleted, and the
// game starts with no saved progress. When nothing can be written there, the values live in
// memory for this run. Each case is reported once, on stderr and in the log ("STORE").
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "platform/prefs_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace terminus {

class SqlitePrefsStore : public PrefsStore {
 public:
  /// Opens or creates the store in `file`. Never fails and never throws: see above. `log`
  /// must outlive the store.
  static std::unique_ptr<SqlitePrefsStore> open(const std::filesystem::path& file, Logger& log);
  ~SqlitePrefsStore() override;
  SqlitePrefsStore(const SqlitePrefsStore&) = delete;
  SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

  bool has(std::string_view key) const override;
  int32_t get(std::string_view key) const override;
  /// Written before it returns. A write that fails is reported once, kept in memory (get()
  /// sees it) and written again with the next set() or checkpoint().
  void set(std::string_view key, int32_t value) override;

  /// Folds the write-ahead log into the main file: at every scene load and at quit.
  void checkpoint();
  /// Removes every key (the play-test runner's "clear the store").
  void clear();
  /// Every key and its value, sorted by key (byte order): for state dumps.
  std::vector<std::pair<std::string, int32_t>> all() const;

  /// False when the values live in memory only, for this run.
  bool persistent() const { return db_ != nullptr; }
  /// True while some change could not be written yet.
  bool hasUnsavedChanges() const { return clearPending_ || !unsaved_.empty(); }
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Attempt;
  SqlitePrefsStore(std::filesystem::path file, Logger& log);

  void start();
  Attempt attach();
  Attempt checkHeader() const;
  Attempt validateAndLoad();
  bool moveAside(std::string& suffix, std::string& error);
  void stayInMemory(const std::string& why);
  bool flush();
  void detach();

  std::filesystem::path file_;
  Logger& log_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;

  std::map<std::string, int32_t, std::less<>> values_;  // the whole store, as the game sees it
  std::set<std::string, std::less<>> unsaved_;          // keys whose last write has not landed
  bool clearPending_ = false;                           // a clear() that has not landed
  bool writeFailing_ = false;                           // the failure was reported already
};

}  // namespace terminus
