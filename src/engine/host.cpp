#include "engine/host.h"

#include "engine/memory_prefs_store.h"

namespace terminus {

Host::Host(HostOptions options) : prefs_(std::move(options.prefs)) {
  registerEverything(registry_);
  if (!prefs_) prefs_ = std::make_unique<MemoryPrefsStore>();
  engine_ = std::make_unique<Engine>(registry_, *prefs_, log_);
  if (options.withKits) {
    // Kits run in this order at each fixed step and frame update. Movers that carry a
    // body advance before physics syncs kinematic bodies.
  }
  for (auto& k : kits_) engine_->addKit(*k);
}

Host::~Host() {
  engine_->shutdown();
  engine_.reset();
}

}  // namespace terminus
