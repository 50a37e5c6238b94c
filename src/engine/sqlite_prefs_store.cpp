#include "engine/sqlite_prefs_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <system_error>

namespace terminus {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kModule = "STORE";
/// Marks the file as ours ("TRMS"), so another program's database is never read as progress.
constexpr int kApplicationId = 0x54524D53;
constexpr int kSchemaVersion = 1;
/// How long a write waits for another process holding the file (milliseconds).
constexpr int kBusyTimeoutMs = 250;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL CHECK (typeof(key) = 'text'), "
    "value INTEGER NOT NULL CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)) "
    "WITHOUT ROWID";

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

bool folderWritable(const fs::path& file) {
  fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  return fs::is_directory(dir, ec) && access(dir.c_str(), W_OK | X_OK) == 0;
}

/// Now in UTC as 20261223T113000Z: one name per breakage, sortable.
std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

std::string columnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  int bytes = sqlite3_column_bytes(s, column);
  return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

/// Runs one statement to its end, handing each row to `onRow`; SQLITE_OK or the error.
int query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow = {}) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc != SQLITE_OK) return rc;
  int step;
  while ((step = sqlite3_step(s)) == SQLITE_ROW)
    if (onRow) onRow(s);
  if (step != SQLITE_DONE) rc = step;
  sqlite3_finalize(s);
  return rc;
}

/// Steps a prepared statement once and makes it ready for the next use.
int run(sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

}  // namespace

struct SqlitePrefsStore::Attempt {
  enum Outcome {
    Ok,
    Broken,       // the file itself is unusable: move it aside and start fresh
    Unavailable,  // the file may be fine but cannot be used now: leave it alone
  };
  Outcome outcome = Ok;
  std::string reason;
};

namespace {

/// Damage and unopenable files are moved aside; a busy, full or failing disk is not the
/// file's fault, so the file stays where it is.
bool isTheFilesFault(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
      return true;
    default:
      return false;
  }
}

}  // namespace

SqlitePrefsStore::SqlitePrefsStore(fs::path file, Logger& log) : file_(std::move(file)), log_(log) {}

SqlitePrefsStore::~SqlitePrefsStore() {
  flush();
  detach();
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const fs::path& file, Logger& log) {
  std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(file, log));
  store->start();
  return store;
}

void SqlitePrefsStore::start() {
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);

  // A -wal left without its database would be replayed onto the new, empty one.
  if (!present(file_) && (present(withSuffix(file_, "-wal")) || present(withSuffix(file_, "-shm")) ||
                          present(withSuffix(file_, "-journal")))) {
    std::string suffix, error;
    if (!moveAside(suffix, error)) {
      stayInMemory("journal files of " + quoted(file_) + " were left without it and cannot be moved aside (" +
                   error + ")");
      return;
    }
    log_.warning(kModule, "journal files of " + quoted(file_) + " were left without it; moved them aside (suffix \"" +
                              suffix + "\")");
  }

  Attempt a = attach();
  if (a.outcome == Attempt::Ok) {
    log_.info(kModule, "saved progress in " + quoted(file_) + ", keys: " + std::to_string(values_.size()));
    return;
  }
  if (a.outcome == Attempt::Unavailable) {
    stayInMemory(quoted(file_) + " cannot be used (" + a.reason + ")");
    return;
  }

  std::string suffix, error;
  if (!moveAside(suffix, error)) {
    log_.error(kModule, "the saved progress in " + quoted(file_) + " is unusable (" + a.reason +
                            ") and cannot be moved aside (" + error + "); it is left as it is");
    stayInMemory("no usable progress file");
    return;
  }
  log_.error(kModule, "the saved progress in " + quoted(file_) + " is unusable (" + a.reason + "); moved it aside as " +
                          quoted(withSuffix(file_, suffix)) +
                          (present(withSuffix(file_, "-wal" + suffix)) || present(withSuffix(file_, "-shm" + suffix))
                               ? ", its -wal and -shm files under the same suffix"
                               : "") +
                          "; starting with no saved progress");
  a = attach();
  if (a.outcome != Attempt::Ok) stayInMemory("a new " + quoted(file_) + " cannot be made (" + a.reason + ")");
}

SqlitePrefsStore::Attempt SqlitePrefsStore::attach() {
  values_.clear();
  unsaved_.clear();
  clearPending_ = false;
  std::error_code ec;
  if (present(file_) && !fs::is_regular_file(file_, ec)) return {Attempt::Broken, "it is not a regular file"};
  if (!folderWritable(file_))
    return {Attempt::Unavailable, "the folder " + quoted(file_.parent_path()) + " cannot be written"};
  if (Attempt a = checkHeader(); a.outcome != Attempt::Ok) return a;

  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    Attempt a{isTheFilesFault(rc) ? Attempt::Broken : Attempt::Unavailable,
              std::string("it cannot be opened: ") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc))};
    detach();
    return a;
  }
  Attempt a = validateAndLoad();
  if (a.outcome != Attempt::Ok) {
    detach();
    values_.clear();
  }
  return a;
}

SqlitePrefsStore::Attempt SqlitePrefsStore::validateAndLoad() {
  auto failed = [&](int rc, const std::string& what) {
    return Attempt{isTheFilesFault(rc) ? Attempt::Broken : Attempt::Unavailable,
                   what + ": " + sqlite3_errmsg(db_)};
  };
  // Until the file is known to be ours and sound, closing must not fold a -wal into it: the
  // moved-aside copy keeps the bytes as they were.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (sqlite3_db_readonly(db_, "main") == 1) return {Attempt::Broken, "it cannot be written"};

  std::vector<std::string> problems;
  int rc = query(db_, "PRAGMA integrity_check", [&](sqlite3_stmt* s) { problems.push_back(columnText(s, 0)); });
  if (rc != SQLITE_OK) return failed(rc, "it fails its integrity check");
  if (problems.size() != 1 || problems[0] != "ok")
    return {Attempt::Broken, "it fails its integrity check: " + (problems.empty() ? "no answer" : problems[0])};

  int applicationId = 0, version = 0;
  std::vector<std::string> schema;
  rc = query(db_, "PRAGMA application_id", [&](sqlite3_stmt* s) { applicationId = sqlite3_column_int(s, 0); });
  if (rc == SQLITE_OK)
    rc = query(db_, "PRAGMA user_version", [&](sqlite3_stmt* s) { version = sqlite3_column_int(s, 0); });
  if (rc == SQLITE_OK)
    rc = query(db_, "SELECT sql FROM sqlite_schema", [&](sqlite3_stmt* s) { schema.push_back(columnText(s, 0)); });
  if (rc != SQLITE_OK) return failed(rc, "its schema cannot be read");
  const bool fresh = schema.empty() && applicationId == 0 && version == 0;
  if (!fresh) {
    if (applicationId != kApplicationId) return {Attempt::Broken, "it is a database of another program"};
    if (version != kSchemaVersion)
      return {Attempt::Broken, "it has layout version " + std::to_string(version) + "; this game reads version " +
                                   std::to_string(kSchemaVersion)};
    if (schema.size() != 1 || schema[0] != kCreateTable)
      return {Attempt::Broken, "its tables are not the ones this game writes"};
  }

  // Only now that the file is known to be ours may anything be written to it.
  std::string mode;
  rc = query(db_, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = columnText(s, 0); });
  if (rc != SQLITE_OK) return failed(rc, "it cannot be set up");
  if (mode != "wal") log_.warning(kModule, "this file system does not allow a WAL journal; using \"" + mode + "\"");
  rc = query(db_, "PRAGMA synchronous=NORMAL");
  if (rc != SQLITE_OK) return failed(rc, "it cannot be set up");

  if (fresh) {
    // Set up in one transaction, so a kill leaves the file empty or whole.
    std::string sql = "BEGIN IMMEDIATE; " + std::string(kCreateTable) + "; PRAGMA application_id = " +
                      std::to_string(kApplicationId) + "; PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                      "; COMMIT;";
    rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      Attempt a = failed(rc, "it cannot be set up");
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return a;
    }
  }

  std::string badRow;
  rc = query(db_, "SELECT key, value FROM prefs", [&](sqlite3_stmt* s) {
    sqlite3_int64 v = sqlite3_column_int64(s, 1);
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT || sqlite3_column_type(s, 1) != SQLITE_INTEGER ||
        v < INT32_MIN || v > INT32_MAX) {
      if (badRow.empty()) badRow = columnText(s, 0);
      return;
    }
    values_.emplace(columnText(s, 0), static_cast<int32_t>(v));
  });
  if (rc != SQLITE_OK) return failed(rc, "its values cannot be read");
  if (!badRow.empty()) return {Attempt::Broken, "key \"" + badRow + "\" does not hold a 32-bit integer"};

  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)"},
      {&deleteAll_, "DELETE FROM prefs"},
  };
  for (auto [stmt, sql] : statements) {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) return failed(rc, "it cannot be prepared for writing");
  }
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {};
}

/// Looks at the first bytes before SQLite does: SQLite may write to a file it opens (a -wal
/// beside it is replayed), and a file that is not ours must keep its bytes.
SqlitePrefsStore::Attempt SqlitePrefsStore::checkHeader() const {
  std::error_code ec;
  if (!present(file_)) return {};
  const auto size = fs::file_size(file_, ec);
  if (ec) return {Attempt::Broken, "it cannot be read: " + ec.message()};
  if (size == 0) return {};
  char header[100] = {};
  std::ifstream in(file_, std::ios::binary);
  if (!in.read(header, sizeof header)) return {Attempt::Broken, "it is too short to be a database"};
  if (std::memcmp(header, "SQLite format 3\0", 16) != 0) return {Attempt::Broken, "it is not a database"};
  // Offset 68: the application id, big-endian. Zero: a file whose set-up was cut short.
  const auto* b = reinterpret_cast<const unsigned char*>(header + 68);
  const uint32_t id = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
  if (id != 0 && id != uint32_t(kApplicationId)) return {Attempt::Broken, "it is a database of another program"};
  return {};
}

bool SqlitePrefsStore::moveAside(std::string& suffix, std::string& error) {
  const std::array<fs::path, 4> files = {file_, withSuffix(file_, "-wal"), withSuffix(file_, "-shm"),
                                         withSuffix(file_, "-journal")};
  // One suffix for the whole set: the first under which none of them would overwrite anything.
  const std::string stamp = utcStamp();
  for (int n = 1;; ++n) {
    suffix = ".broken-" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
    if (std::none_of(files.begin(), files.end(), [&](const fs::path& p) { return present(withSuffix(p, suffix)); }))
      break;
    if (n == 100000) {
      error = "no free name to move it to";
      return false;
    }
  }
  for (const fs::path& p : files) {
    if (!present(p)) continue;
    std::error_code ec;
    fs::rename(p, withSuffix(p, suffix), ec);
    if (ec) {
      error = "cannot rename " + quoted(p) + ": " + ec.message();
      return false;
    }
  }
  return true;
}

void SqlitePrefsStore::stayInMemory(const std::string& why) {
  detach();
  log_.warning(kModule, why + "; progress will not be saved this run");
}

void SqlitePrefsStore::detach() {
  for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &deleteAll_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqlitePrefsStore::has(std::string_view key) const { return values_.find(key) != values_.end(); }

int32_t SqlitePrefsStore::get(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void SqlitePrefsStore::set(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    // Scripts often save the same value every frame: nothing to write then.
    if (it->second == value && !hasUnsavedChanges()) return;
    it->second = value;
  }
  if (!db_) return;
  unsaved_.emplace(key);
  flush();
}

void SqlitePrefsStore::clear() {
  values_.clear();
  unsaved_.clear();
  if (!db_) return;
  clearPending_ = true;
  flush();
}

std::vector<std::pair<std::string, int32_t>> SqlitePrefsStore::all() const {
  return {values_.begin(), values_.end()};
}

void SqlitePrefsStore::checkpoint() {
  if (!db_) return;
  flush();
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // Busy: another process is reading; the next checkpoint catches up.
  if (rc != SQLITE_OK && rc != SQLITE_BUSY)
    log_.warning(kModule, "checkpoint of " + quoted(file_) + " failed: " + sqlite3_errmsg(db_));
}

/// Writes every change not yet on disk in one transaction: the last set(), plus any earlier
/// one (or a clear) whose write failed.
bool SqlitePrefsStore::flush() {
  if (!db_ || !hasUnsavedChanges()) return true;
  int rc = run(begin_);
  if (rc == SQLITE_OK && clearPending_) rc = run(deleteAll_);
  for (auto key = unsaved_.begin(); rc == SQLITE_OK && key != unsaved_.end(); ++key) {
    auto value = values_.find(*key);
    if (value == values_.end()) continue;
    sqlite3_bind_text(upsert_, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, value->second);
    rc = run(upsert_);
  }
  if (rc == SQLITE_OK) rc = run(commit_);
  if (rc != SQLITE_OK) {
    std::string why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
    if (!writeFailing_)
      log_.error(kModule, "could not save progress to " + quoted(file_) + " (" + why +
                              "); changes are kept for this run and saved when writing works again");
    writeFailing_ = true;
    return false;
  }
  unsaved_.clear();
  clearPending_ = false;
  if (writeFailing_) log_.info(kModule, "saving progress works again");
  writeFailing_ = false;
  return true;
}

}  // namespace terminus
