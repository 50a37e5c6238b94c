#pragma once
// HandoverPrefsStore: the attract demo's store. What the demo's levels save stays in memory
// and never reaches the player's progress, until the demo hands over (the player left it
// for the title screen): at the next scene load, between the old scene's end and the new
// one's start, the player's own store is opened and every read and write goes there from
// then on. The demo's values are not carried over.
#include <functional>
#include <memory>
#include <utility>

#include "engine/memory_prefs_store.h"
#include "platform/prefs_store.h"

namespace terminus {

class HandoverPrefsStore : public PrefsStore {
 public:
  /// Opens the player's store when the hand-over comes; null keeps the demo's.
  using Opener = std::function<std::unique_ptr<PrefsStore>()>;
  explicit HandoverPrefsStore(Opener openPlayer) : open_(std::move(openPlayer)) {}

  bool has(std::string_view key) const override { return active().has(key); }
  int32_t get(std::string_view key) const override { return active().get(key); }
  void set(std::string_view key, int32_t value) override { active().set(key, value); }

  /// The player takes over at the next scene load.
  void handOverAtNextLoad() { pending_ = true; }
  /// The engine's checkpoint at a scene load: hands over when asked to. The scene that
  /// ended saved into the demo's store; the one starting reads the player's.
  void sceneLoading() {
    if (!pending_ || player_) return;
    pending_ = false;
    player_ = open_ ? open_() : nullptr;
  }
  bool handedOver() const { return player_ != nullptr; }
  /// What the demo saved (until the hand-over).
  const MemoryPrefsStore& demoValues() const { return demo_; }

 private:
  PrefsStore& active() { return player_ ? *player_ : static_cast<PrefsStore&>(demo_); }
  const PrefsStore& active() const { return player_ ? *player_ : static_cast<const PrefsStore&>(demo_); }

  Opener open_;
  MemoryPrefsStore demo_;
  std::unique_ptr<PrefsStore> player_;
  bool pending_ = false;
};

}  // namespace terminus
