// The crash test's child (tests/unit/test_prefs_store_crash.cpp): plays a session on the store
// the way the game saves it, until it is killed.
//
//   store_crash_child STORE_FILE SESSION_FILE
//
// SESSION_FILE holds the session where it stands (PlaySession::write). After each step has
// returned, the child writes the step's number (1, 2, ... as a uint64_t) to its standard
// output: the acknowledgement. A small program of its own, so that starting and killing it
// stays cheap under the sanitizers, whatever the size of the test binary.
#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "engine/log.h"
#include "engine/sqlite_prefs_store.h"
#include "play_session.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ifstream in(argv[2]);
  terminus::test::PlaySession session = terminus::test::PlaySession::read(in);
  terminus::Logger quiet;
  quiet.setQuiet(true);
  auto store = terminus::SqlitePrefsStore::open(argv[1], quiet);
  if (!store->persistent()) return 3;
  for (uint64_t n = 1;; ++n) {
    const auto step = session.next();
    if (step.key.empty())
      store->checkpoint();
    else
      store->set(step.key, step.value);
    if (write(STDOUT_FILENO, &n, sizeof n) != sizeof n) return 4;
  }
}
