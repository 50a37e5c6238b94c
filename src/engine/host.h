#pragma once
// Host: one running game without a window: the registry with every part and script, the
// store, the log, the engine and its kits, wired in the one place that knows them all.
// The app, the play-test runner, the benchmarks and the tests each make one (several in
// one process are fine: nothing here is global).
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/kit.h"
#include "engine/log.h"
#include "engine/registry.h"

namespace terminus {

struct HostOptions {
  /// Store to use; null: an in-memory store (tests).
  std::unique_ptr<PrefsStore> prefs;
  /// False: no kits at all (tests of the engine core alone).
  bool withKits = true;
};

class Host {
 public:
  explicit Host(HostOptions options = {});
  ~Host();

  Registry& registry() { return registry_; }
  Logger& log() { return log_; }
  PrefsStore& prefs() { return *prefs_; }
  Engine& engine() { return *engine_; }

  /// Kit by type, or null.
  template <class K>
  K* kit() const {
    for (auto& k : kits_)
      if (auto* p = dynamic_cast<K*>(k.get())) return p;
    return nullptr;
  }

 private:
  Registry registry_;
  Logger log_;
  std::unique_ptr<PrefsStore> prefs_;
  std::unique_ptr<Engine> engine_;
  std::vector<std::unique_ptr<Kit>> kits_;
};

/// Every engine part and game script, and the shared values (one line per folder).
void registerEverything(Registry& registry);

}  // namespace terminus
