#include "engine/sqlite_prefs_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <system_error>

#include "engine/data_dir.h"
#include "engine/utc_stamp.h"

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

std::string errnoText(int e) { return std::error_code(e, std::generic_category()).message(); }

/// SQLite's message, with the system's reason for a failed system call ("disk I/O error: No
/// space left on device"). Other errors leave an older errno behind: it is not theirs.
std::string errorText(sqlite3* db, int rc) {
  if (!db) return sqlite3_errstr(rc);
  std::string text = sqlite3_errmsg(db);
  const int primary = rc & 0xff;
  if (int e = sqlite3_system_errno(db); e != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN))
    text += ": " + errnoText(e);
  return text;
}

/// Why nothing can be written beside `file` or to it, or "" when it can.
std::string whyNotWritable(const fs::path& file) {
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (access(dir.c_str(), W_OK | X_OK) != 0) return "the folder " + quoted(dir) + " cannot be written: " + errnoText(errno);
  if (present(file) && access(file.c_str(), W_OK) != 0) return "the file cannot be written: " + errnoText(errno);
  return {};
}

/// Bytes of the start of `file` (fewer when it is shorter); -1 with errno when it cannot be read.
ssize_t readStart(const fs::path& file, unsigned char* out, size_t wanted) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  size_t got = 0;
  while (got < wanted) {
    ssize_t n = ::read(fd, out + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      errno = e;
      return -1;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  ::close(fd);
  return ssize_t(got);
}

uint32_t bigEndian32(const unsigned char* b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}
uint32_t littleEndian32(const unsigned char* b) {
  return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | uint32_t(b[0]);
}

/// A file: URI for `p` with `query`, every byte outside the unreserved set escaped.
std::string fileUri(const fs::path& p, std::string_view query) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : p.string()) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      uri += char(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  uri += '?';
  uri += query;
  return uri;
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

/// Only damage found in the bytes is the file's fault. A full disk, a missing permission, a
/// lock or an I/O error says nothing about the file: it is left where it is.
bool isDamage(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return true;
    default:
      return false;
  }
}

/// A new store is made as "progress.db.new-<process id>" before it takes its name.
constexpr const char* kNewStoreInfix = ".new-";

bool isLock(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

}  // namespace

struct SqlitePrefsStore::Attempt {
  enum Outcome {
    Ok,           // open for writing, values loaded
    ReadOnly,     // values loaded (if there was a file), nothing can be written
    Broken,       // the file or its -wal is damaged or not ours: move it aside
    Unavailable,  // the file may be fine but cannot be used now: leave it alone
  };
  /// Whose fault a Broken outcome is: the main file's, the -wal's, or either (found by SQLite
  /// reading the two together).
  enum Blame { TheFile, TheJournal, Either };
  Outcome outcome = Ok;
  std::string reason;
  Blame blame = Either;
  bool locked = false;  // Unavailable because another process holds the file
};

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
  const fs::path wal = withSuffix(file_, "-wal"), shm = withSuffix(file_, "-shm"),
                 journal = withSuffix(file_, "-journal");
  std::error_code ec;
  std::string cannotWrite;
  if (file_.has_parent_path() && !makePrivateFolders(file_.parent_path(), ec))
    cannotWrite = "the folder " + quoted(file_.parent_path()) + " cannot be made: " + ec.message();
  else
    cannotWrite = whyNotWritable(file_);

  if (cannotWrite.empty()) forgetHalfMadeStores();
  // A -wal left without its database would be replayed onto the new, empty one.
  if (cannotWrite.empty() && !present(file_) && (present(wal) || present(shm) || present(journal))) {
    std::string suffix, error;
    if (freeSuffix(suffix, error) && moveAside({wal, shm, journal}, suffix, error))
      log_.warning(kModule, "journal files of " + quoted(file_) +
                                " were left without it; moved them aside (suffix \"" + suffix + "\")");
    else
      cannotWrite = "journal files of it were left without it and cannot be moved aside: " + error;
  }

  const Access access = cannotWrite.empty() ? Access::Write : Access::Read;
  const bool hadWal = present(wal), hadShm = present(shm);
  // A -wal and -shm that SQLite made while it looked at a file it cannot use hold nothing.
  auto forgetMadeJournals = [&] {
    std::error_code removeEc;
    if (!hadWal && fs::file_size(wal, removeEc) == 0 && !removeEc) fs::remove(wal, removeEc);
    if (!hadShm) fs::remove(shm, removeEc);
  };
  Attempt a = attach(access);
  std::string suffix;  // the one name under which anything of this set was moved aside

  // A -wal that spoils a sound file (left from another file, or not a journal at all) is
  // set aside alone, and the file is read without it.
  std::string journalTrouble, error;
  std::error_code walEc;
  if (a.outcome == Attempt::Broken && a.blame != Attempt::TheFile && present(wal) && fs::file_size(wal, walEc) > 0 &&
      freeSuffix(suffix, error) && (forgetMadeJournals(), moveAside({wal, shm}, suffix, error))) {
    // Judged on its own bytes: opening it for use would make a new -wal and -shm.
    Attempt alone = attach(Access::ReadAlone);
    if (alone.outcome == Attempt::Broken) {
      a = alone;
    } else {
      journalTrouble = a.reason;
      a = attach(access);
    }
  }
  // Nothing can be written (a full disk, a lock, an I/O error): read what can be read.
  if (a.outcome == Attempt::Unavailable && access == Access::Write) {
    cannotWrite = a.reason;
    a = attach(Access::Read);
  }
  // SQLite reads a WAL database through its -shm, which a read-only folder or a full disk
  // may not let it make. With nothing in the -wal, the main file alone holds everything.
  const bool walEmpty = !present(wal) || fs::file_size(wal, walEc) == 0;
  if (a.outcome == Attempt::Unavailable && !a.locked && walEmpty && present(file_)) a = attach(Access::ReadAlone);

  if (a.outcome == Attempt::ReadOnly && cannotWrite.empty()) cannotWrite = a.reason;
  const std::string keys = std::to_string(values_.size());
  if (!journalTrouble.empty())
    log_.warning(kModule, "the journal beside " + quoted(file_) + " does not belong with it (" + journalTrouble +
                              "); moved it aside as " + quoted(withSuffix(wal, suffix)) +
                              " and read the file without it: saves that were only in that journal are missing");
  switch (a.outcome) {
    case Attempt::Ok:
      log_.info(kModule, "saved progress in " + quoted(file_) + ", keys: " + keys);
      return;
    case Attempt::ReadOnly:
      detach();
      forgetMadeJournals();
      if (present(file_))
        log_.warning(kModule, quoted(file_) + " cannot be written (" + cannotWrite + "); its " + keys +
                                  " saved keys are read, but progress will not be saved this run");
      else
        log_.warning(kModule, quoted(file_) + " cannot be made (" + cannotWrite +
                                  "); the game starts with no saved progress, and progress will not be saved this run");
      return;
    case Attempt::Unavailable:
      detach();
      values_.clear();
      log_.warning(kModule, quoted(file_) + " cannot be used (" + a.reason +
                                ") and is left as it is; the game starts with no saved progress, and progress will "
                                "not be saved this run");
      return;
    case Attempt::Broken:
      break;
  }

  detach();
  values_.clear();
  forgetMadeJournals();
  if ((!suffix.empty() || freeSuffix(suffix, error)) && moveAside({file_, wal, shm, journal}, suffix, error)) {
    std::string line = "the saved progress in " + quoted(file_) + " is unusable (" + a.reason + "); moved it aside as " +
                       quoted(withSuffix(file_, suffix)) +
                       (present(withSuffix(wal, suffix)) || present(withSuffix(shm, suffix))
                            ? ", its -wal and -shm files under the same suffix"
                            : "");
    Attempt fresh = attach(Access::Write);
    if (fresh.outcome == Attempt::Ok) {
      line += "; starting with no saved progress";
    } else {
      detach();
      values_.clear();
      line += "; a new store cannot be made (" + fresh.reason + "), so progress will not be saved this run";
    }
    log_.error(kModule, line);
    return;
  }
  log_.error(kModule, "the saved progress in " + quoted(file_) + " is unusable (" + a.reason +
                          ") and cannot be moved aside (" + error +
                          "); it is left as it is, the game starts with no saved progress, and progress will not be "
                          "saved this run");
}

/// A game killed while it made its store may leave the new store under its own name (see
/// create()); that file never held progress.
void SqlitePrefsStore::forgetHalfMadeStores() const {
  const std::string prefix = file_.filename().string() + kNewStoreInfix;
  const fs::path dir = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    std::error_code removeEc;
    if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH) fs::remove(it->path(), removeEc);
  }
}

SqlitePrefsStore::Attempt SqlitePrefsStore::attach(Access access) {
  detach();
  values_.clear();
  unsaved_.clear();
  clearPending_ = false;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file_, ec);
  if (ec && status.type() != fs::file_type::not_found)
    return {Attempt::Unavailable, "it cannot be looked at: " + ec.message()};
  if (present(file_) && !fs::is_regular_file(file_, ec))
    return {Attempt::Broken, "it is not a regular file", Attempt::TheFile};
  if (access == Access::Write && !present(file_))
    if (Attempt a = create(); a.outcome != Attempt::Ok) return a;
  if (!present(file_)) return {Attempt::ReadOnly, {}};
  if (Attempt a = checkHeader(); a.outcome != Attempt::Ok) return a;
  // What SQLite will not read, it overwrites with the next save: keep it first.
  if (access == Access::Write)
    if (Attempt a = checkJournal(); a.outcome != Attempt::Ok) return a;

  int rc = access == Access::ReadAlone
               ? sqlite3_open_v2(fileUri(file_, "immutable=1").c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 nullptr)
               : sqlite3_open_v2(file_.c_str(), &db_,
                                 access == Access::Write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) {
    Attempt a{isDamage(rc) ? Attempt::Broken : Attempt::Unavailable, "it cannot be opened: " + errorText(db_, rc)};
    a.locked = isLock(rc);
    detach();
    return a;
  }
  const bool writable = access == Access::Write && sqlite3_db_readonly(db_, "main") == 0;
  Attempt a = validateAndLoad(writable);
  if (a.outcome != Attempt::Ok) {
    detach();
    values_.clear();
    return a;
  }
  if (!writable) {
    detach();
    return {Attempt::ReadOnly, "it opens read-only"};
  }
  return a;
}

/// A new store is set up under a name of its own, then linked into place whole: the store's
/// name never holds an empty or half-made file, and a store another game made meanwhile is
/// never replaced.
SqlitePrefsStore::Attempt SqlitePrefsStore::create() {
  const fs::path dir = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  const fs::path made = withSuffix(file_, kNewStoreInfix + std::to_string(getpid()));
  auto removeMade = [](const fs::path& p) {
    std::error_code ec;
    for (const char* ending : {"", "-journal", "-wal", "-shm"}) fs::remove(withSuffix(p, ending), ec);
  };
  removeMade(made);

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(made.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // A rollback journal with synchronous=FULL (SQLite's default): the set-up is on disk when
  // COMMIT returns. The store switches to WAL when it is opened.
  const std::string setUp = "BEGIN IMMEDIATE; " + std::string(kCreateTable) +
                            "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT;";
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, setUp.c_str(), nullptr, nullptr, nullptr);
  const std::string why = rc == SQLITE_OK ? std::string() : errorText(db, rc);
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    removeMade(made);
    return {Attempt::Unavailable, "a new store cannot be made: " + why};
  }
  if (::link(made.c_str(), file_.c_str()) != 0 && errno != EEXIST) {
    // File systems without hard links: a plain rename, which the check makes safe enough.
    if (!present(file_) && ::rename(made.c_str(), file_.c_str()) != 0) {
      const int e = errno;
      removeMade(made);
      return {Attempt::Unavailable, "a new store cannot be put in place: " + errnoText(e)};
    }
  }
  removeMade(made);
  if (int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);  // the new name survives a power cut too
    ::close(fd);
  }
  return {};
}

SqlitePrefsStore::Attempt SqlitePrefsStore::validateAndLoad(bool writable) {
  // Damage is told with the step that found it; anything else is the system's to tell.
  auto failed = [&](int rc, const std::string& what) {
    Attempt a = isDamage(rc) ? Attempt{Attempt::Broken, what + ": " + errorText(db_, rc)}
                             : Attempt{Attempt::Unavailable, errorText(db_, rc)};
    a.locked = isLock(rc);
    return a;
  };
  // Until the file is known to be ours and sound, closing must not fold a -wal into it: the
  // moved-aside copy keeps the bytes as they were.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Damage inside a page is found when the page is read, not when a value from it is used.
  query(db_, "PRAGMA cell_size_check = ON");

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
  // A database with nothing in it (set-up cut short by an earlier version of the game) has
  // nothing to lose: it is set up where it is.
  const bool blank = schema.empty() && applicationId == 0 && version == 0;
  if (!blank) {
    if (applicationId != kApplicationId) return {Attempt::Broken, "it is a database of another program"};
    if (version != kSchemaVersion)
      return {Attempt::Broken,
              "it has layout version " + std::to_string(version) + "; this game reads version " +
                  std::to_string(kSchemaVersion),
              Attempt::TheFile};
    if (schema.size() != 1 || schema[0] != kCreateTable)
      return {Attempt::Broken, "its tables are not the ones this game writes"};
  }
  if (blank && !writable) return {};  // nothing to read

  // Only now that the file is known to be ours may anything be written to it.
  if (writable) {
    std::string mode;
    rc = query(db_, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = columnText(s, 0); });
    if (rc != SQLITE_OK) return failed(rc, "it cannot be set up");
    if (mode != "wal") log_.warning(kModule, "this file system does not allow a WAL journal; using \"" + mode + "\"");
    rc = query(db_, "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) return failed(rc, "it cannot be set up");
  }
  if (blank) {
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
  if (!writable) return {};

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
  unsigned char header[100] = {};
  const ssize_t got = readStart(file_, header, sizeof header);
  if (got < 0) return {Attempt::Unavailable, "it cannot be read: " + errnoText(errno)};
  if (got == 0) {
    // Before its first checkpoint a store may live in its -wal alone.
    std::error_code ec;
    const fs::path wal = withSuffix(file_, "-wal");
    if (present(wal) && fs::file_size(wal, ec) > 0) return {};
    return {Attempt::Broken, "it is empty: whatever it held is gone", Attempt::TheFile};
  }
  if (size_t(got) < sizeof header) return {Attempt::Broken, "it is too short to be a database", Attempt::TheFile};
  if (std::memcmp(header, "SQLite format 3\0", 16) != 0)
    return {Attempt::Broken, "it is not a database", Attempt::TheFile};
  // Offset 68: the application id, big-endian. Zero: a file whose set-up was cut short.
  const uint32_t id = bigEndian32(header + 68);
  if (id != 0 && id != uint32_t(kApplicationId))
    return {Attempt::Broken, "it is a database of another program", Attempt::TheFile};
  return {};
}

/// A -wal that SQLite would not read (not a journal, or one for pages of another size) is
/// overwritten by the next save; so it is looked at first, and kept when it is one of those.
SqlitePrefsStore::Attempt SqlitePrefsStore::checkJournal() const {
  const fs::path wal = withSuffix(file_, "-wal");
  std::error_code ec;
  if (!present(wal) || fs::file_size(wal, ec) == 0 || ec) return {};
  unsigned char h[32] = {};
  const ssize_t got = readStart(wal, h, sizeof h);
  if (got < 0) return {};  // SQLite says why when it opens it
  const Attempt bad{Attempt::Broken, "the journal is not an SQLite journal", Attempt::TheJournal};
  if (size_t(got) < sizeof h) return bad;
  // The header: magic (its last bit: the checksums' byte order), format 3007000, page size,
  // checkpoint number, two salts, then a checksum of the 24 bytes before it.
  const uint32_t magic = bigEndian32(h);
  if ((magic & ~1u) != 0x377f0682 || bigEndian32(h + 4) != 3007000) return bad;
  auto word = [&](int at) { return (magic & 1) ? bigEndian32(h + at) : littleEndian32(h + at); };
  uint32_t s1 = 0, s2 = 0;
  for (int at = 0; at < 24; at += 8) {
    s1 += word(at) + s2;
    s2 += word(at + 4) + s1;
  }
  if (s1 != bigEndian32(h + 24) || s2 != bigEndian32(h + 28)) return bad;
  unsigned char main[100] = {};
  if (readStart(file_, main, sizeof main) == ssize_t(sizeof main)) {
    const uint32_t filePage = main[16] == 0 && main[17] == 1 ? 65536 : uint32_t(main[16]) << 8 | main[17];
    if (filePage != bigEndian32(h + 8))
      return {Attempt::Broken, "the journal holds pages of another size than the file", Attempt::TheJournal};
  }
  return {};
}

bool SqlitePrefsStore::freeSuffix(std::string& suffix, std::string& error) const {
  const fs::path files[] = {file_, withSuffix(file_, "-wal"), withSuffix(file_, "-shm"), withSuffix(file_, "-journal")};
  // One suffix for the whole set: the first under which none of them would overwrite anything.
  const std::string stamp = utcStamp();
  for (int n = 1; n <= 100000; ++n) {
    suffix = ".broken-" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
    if (std::none_of(std::begin(files), std::end(files),
                     [&](const fs::path& p) { return present(withSuffix(p, suffix)); }))
      return true;
  }
  suffix.clear();
  error = "no free name to move it to";
  return false;
}

bool SqlitePrefsStore::moveAside(const std::vector<fs::path>& files, const std::string& suffix, std::string& error) {
  for (const fs::path& p : files) {
    if (!present(p)) continue;
    const fs::path target = withSuffix(p, suffix);
    // link + unlink rather than rename: a name taken meanwhile is never overwritten.
    if (::link(p.c_str(), target.c_str()) == 0) {
      ::unlink(p.c_str());
      continue;
    }
    const int e = errno;
    std::error_code ec;
    if (e != EEXIST && !present(target)) fs::rename(p, target, ec);  // no hard links here, or a folder
    if (e == EEXIST || ec) {
      error = "cannot rename " + quoted(p) + ": " + (ec ? ec.message() : errnoText(e));
      return false;
    }
  }
  return true;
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
  if (rc == SQLITE_OK) {
    if (reported_ != Trouble::None && !hasUnsavedChanges()) {
      log_.info(kModule, "saving progress works again");
      reported_ = Trouble::None;
    }
  } else if (rc != SQLITE_BUSY && reported_ == Trouble::None) {
    // Busy: another process is reading; the next checkpoint catches up. Otherwise the saves
    // are still whole in the -wal, and the next checkpoint tries again.
    log_.warning(kModule, "checkpoint of " + quoted(file_) + " failed (" + errorText(db_, rc) +
                              "); the saved progress is kept in its journal until a checkpoint works");
    reported_ = Trouble::Checkpoint;
  }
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
    std::string why = errorText(db_, rc);
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
    if (reported_ != Trouble::Save)
      log_.error(kModule, "could not save progress to " + quoted(file_) + " (" + why +
                              "); changes are kept for this run and saved when writing works again");
    reported_ = Trouble::Save;
    return false;
  }
  unsaved_.clear();
  clearPending_ = false;
  if (reported_ == Trouble::Save) {
    log_.info(kModule, "saving progress works again");
    reported_ = Trouble::None;
  }
  return true;
}

}  // namespace terminus
