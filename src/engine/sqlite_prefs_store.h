#pragma once
// The saved progress: a PrefsStore kept in one SQLite file of the data folder.
//
// Every set() is its own transaction (WAL journal, synchronous=NORMAL): once it returns, the
// value survives a crash or kill of the game; a power cut may lose the last few sets. Reads
// come from a copy held in memory, so get() never touches the disk.
//
// Opening never loses what can be read:
// - a file that cannot be written (read-only, in a read-only folder, on a full disk) is read,
//   and the values live in memory for this run;
// - a file that cannot be read (no permission, locked) is left as it is;
// - only a file that is damaged or not ours is moved aside, with its -wal and -shm files under
//   one timestamp, never overwritten or deleted; a -wal that spoils a sound file is moved
//   aside alone and the file is read without it.
// A new store appears under its name only once it is set up, so an empty file is damage.
// Each case is reported once, on stderr and in the log ("STORE").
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
  enum class Access {
    Write,      // the store as the game uses it
    Read,       // read only: SQLite may still make the -shm it reads through
    ReadAlone,  // the main file alone, without its -wal and taking no locks
  };
  /// What has been reported about failing writes, so each trouble is said once.
  enum class Trouble { None, Checkpoint, Save };

  SqlitePrefsStore(std::filesystem::path file, Logger& log);

  void start();
  Attempt attach(Access access);
  Attempt create();
  void forgetHalfMadeStores() const;
  Attempt checkHeader() const;
  Attempt checkJournal() const;
  Attempt validateAndLoad(bool writable);
  bool freeSuffix(std::string& suffix, std::string& error) const;
  bool moveAside(const std::vector<std::filesystem::path>& files, const std::string& suffix, std::string& error);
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
  Trouble reported_ = Trouble::None;
};

}  // namespace terminus
