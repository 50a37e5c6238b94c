#pragma once
// Host: one running game without a window: the registry with the engine's parts and the
// game's scripts, the store, the log, the engine and its kits, wired in one place. The
// engine knows no game: whoever makes a Host (the app, a test, a benchmark) says what to
// register. Several in one process are fine: nothing here is global.
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/kit.h"
#include "engine/log.h"
#include "engine/scene_cache.h"
#include "platform/registry.h"

namespace terminus {

struct HostOptions {
  /// Store to use; null: an in-memory store (tests).
  std::unique_ptr<PrefsStore> prefs{};
  /// False: no kits at all (tests of the engine core alone).
  bool withKits = true;
  /// Registers the game's scripts and shared values, after the engine's own parts. Empty:
  /// the engine alone. A name registered twice throws RegistrationError from the Host.
  std::function<void(Registry&)> registerGame{};
  /// The scene loader's cache folder (engine/scene_cache.h); empty: no cache, every load
  /// reads the files (tests, unless they test the cache).
  std::filesystem::path sceneCache{};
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
  std::unique_ptr<SceneCache> sceneCache_;
  std::unique_ptr<Engine> engine_;
  std::vector<std::unique_ptr<Kit>> kits_;
};

/// The engine's own parts: platform parts, kits, physics and vehicles.
void registerEngineParts(Registry& registry);

}  // namespace terminus
