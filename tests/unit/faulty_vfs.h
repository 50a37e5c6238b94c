#pragma once
// A disk that fails on purpose, for the store's tests: SQLite's own "unix" VFS with faults
// put in. While a FaultyVfs lives it is SQLite's default VFS, so a store opened then uses it
// without knowing. It counts every write and sync SQLite asks of it and can
// - fail the N-th of them, once (a write or a sync that goes wrong), or
// - behave as a full disk: nothing may grow any more (a write past a file's end, or a -shm
//   that is not yet as large as SQLite needs), while bytes already allocated can be rewritten.
// One at a time: SQLite calls the VFS through plain functions, so its state is global.
#include <sqlite3.h>
#include <sys/stat.h>

#include <new>
#include <string>

namespace terminus::test {

class FaultyVfs {
 public:
  FaultyVfs() {
    State& s = state();
    s = State{};
    s.real = sqlite3_vfs_find("unix");
    s.vfs = *s.real;
    s.vfs.zName = "terminus-faulty";
    s.vfs.szOsFile = int(sizeof(File)) + s.real->szOsFile;
    s.vfs.pNext = nullptr;
    s.vfs.xOpen = &open;
    sqlite3_vfs_register(&s.vfs, 1);
  }
  ~FaultyVfs() {
    sqlite3_vfs_unregister(&state().vfs);
    sqlite3_vfs_register(state().real, 1);
  }
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  /// Fails the n-th write or sync from now on (1 = the next one), once; 0 fails none.
  void failNth(long n) {
    state().seen = 0;
    state().failAt = n;
  }
  /// From now on the disk is full (or no longer, with false).
  void setFull(bool on) { state().full = on; }
  /// Writes and syncs seen since the last failNth().
  long seen() const { return state().seen; }
  /// Faults handed out so far.
  long failures() const { return state().failures; }

 private:
  struct State {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    long seen = 0, failAt = 0, failures = 0;
    bool full = false;
  };
  static State& state() {
    static State s;
    return s;
  }

  /// Our file, with the real one right behind it in the same allocation.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
    std::string name;  // the main file's name, for its -shm; empty for others
  };
  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  /// True when this write or sync is the one to fail.
  static bool failsNow() {
    State& s = state();
    if (++s.seen != s.failAt) return false;
    ++s.failures;
    return true;
  }

  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    new (&file->name) std::string((flags & SQLITE_OPEN_MAIN_DB) && name ? name : "");
    int rc = state().real->xOpen(state().real, name, file->real, flags, outFlags);
    if (file->real->pMethods) {
      file->base.pMethods = &kMethods;
    } else {
      file->base.pMethods = nullptr;
      file->name.~basic_string();
    }
    return rc;
  }
  static int close(sqlite3_file* f) {
    auto* file = reinterpret_cast<File*>(f);
    int rc = file->real->pMethods->xClose(file->real);
    file->name.~basic_string();
    return rc;
  }
  static int read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    return real(f)->pMethods->xRead(real(f), out, amount, offset);
  }
  static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (failsNow()) return SQLITE_IOERR_WRITE;
    if (state().full) {
      sqlite3_int64 size = 0;
      real(f)->pMethods->xFileSize(real(f), &size);
      if (offset + amount > size) return SQLITE_FULL;
    }
    return real(f)->pMethods->xWrite(real(f), data, amount, offset);
  }
  static int truncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
  static int sync(sqlite3_file* f, int flags) {
    if (failsNow()) return SQLITE_IOERR_FSYNC;
    return real(f)->pMethods->xSync(real(f), flags);
  }
  static int fileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
  static int lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
  static int unlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
  static int checkReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
  }
  static int fileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
  }
  static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
  static int deviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
  static int shmMap(sqlite3_file* f, int region, int regionSize, int extend, void volatile** out) {
    if (state().full && extend) {
      // The unix VFS grows the -shm itself; a full disk lets it use only what it has.
      struct stat st {};
      const std::string shm = reinterpret_cast<File*>(f)->name + "-shm";
      if (::stat(shm.c_str(), &st) != 0 || st.st_size < sqlite3_int64(region + 1) * regionSize) {
        *out = nullptr;
        return SQLITE_IOERR_SHMSIZE;
      }
    }
    return real(f)->pMethods->xShmMap(real(f), region, regionSize, extend, out);
  }
  static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
  }
  static void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
  static int shmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }

  static constexpr sqlite3_io_methods kMethods = {
      2,  // no xFetch / xUnfetch: every page goes through read()
      &close,
      &read,
      &write,
      &truncate,
      &sync,
      &fileSize,
      &lock,
      &unlock,
      &checkReservedLock,
      &fileControl,
      &sectorSize,
      &deviceCharacteristics,
      &shmMap,
      &shmLock,
      &shmBarrier,
      &shmUnmap,
      nullptr,
      nullptr,
  };
};

}  // namespace terminus::test
