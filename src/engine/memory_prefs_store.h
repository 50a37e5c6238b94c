#pragma once
// A PrefsStore held in memory: for tests and tools that must not touch the player's saves.
#include <map>
#include <string>

#include "platform/prefs_store.h"

namespace terminus {

class MemoryPrefsStore : public PrefsStore {
 public:
  bool has(std::string_view key) const override { return values_.find(key) != values_.end(); }
  int32_t get(std::string_view key) const override {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
  }
  void set(std::string_view key, int32_t value) override { values_[std::string(key)] = value; }
  void clear() { values_.clear(); }
  const std::map<std::string, int32_t, std::less<>>& values() const { return values_; }

 private:
  std::map<std::string, int32_t, std::less<>> values_;
};

}  // namespace terminus
