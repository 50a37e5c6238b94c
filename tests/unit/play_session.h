#pragma once
// A long play session as the game saves it, one step at a time: coin pickups, level unlocks,
// jeep finishes, bus unlocks, purchases (the coins, then the vehicle: two saves) and scene
// loads (a checkpoint). The same seed gives the same session; a copy, or one written out and
// read back, goes on from where the original stands. Shared by the crash test and its child
// (tests/helpers/store_crash_child.cpp).
#include <algorithm>
#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "state/saved_keys.h"

namespace terminus::test {

class PlaySession {
 public:
  struct Step {
    std::string key;  // empty: a scene load, which checkpoints the store
    int32_t value = 0;
  };

  explicit PlaySession(uint64_t seed = 0) : rng_(seed) {}

  Step next() {
    Step step = pending_ ? *std::exchange(pending_, std::nullopt) : choose();
    if (!step.key.empty()) saved_[step.key] = step.value;
    return step;
  }
  void skip(uint64_t steps) {
    for (uint64_t i = 0; i < steps; ++i) next();
  }
  /// What the store holds after every step so far.
  const std::map<std::string, int32_t>& saved() const { return saved_; }

  /// As text: the generator, the half of a purchase still to come, then "key value" lines.
  void write(std::ostream& out) const {
    out << rng_ << '\n' << (pending_ ? pending_->key + " " + std::to_string(pending_->value) : "-") << '\n';
    for (const auto& [key, value] : saved_) out << key << ' ' << value << '\n';
  }
  static PlaySession read(std::istream& in) {
    PlaySession s;
    in >> s.rng_;
    std::string key;
    int32_t value = 0;
    if (in >> key && key != "-" && in >> value) s.pending_ = Step{key, value};
    while (in >> key >> value) s.saved_[key] = value;
    return s;
  }

 private:
  int32_t get(std::string_view key) const {
    auto it = saved_.find(std::string(key));
    return it == saved_.end() ? 0 : it->second;
  }
  Step choose() {
    const int roll = int(rng_() % 100);
    const int32_t coins = get(keys::kTotalCoins);
    if (roll < 3) return {};  // a scene load
    if (roll < 10) {          // a bus level completed
      const int32_t city = get(keys::kUnLockedLevelsCity);
      if (city < 11) return {std::string(keys::kUnLockedLevelsCity), city + 1};
      return {std::string(keys::kUnLockedLevelsOffroad), std::max(get(keys::kUnLockedLevelsOffroad), 11) + 1};
    }
    if (roll < 15) return {std::string(keys::kUnlockStatus), int32_t(1 + rng_() % 12)};  // a jeep level finished
    if (roll < 18) return {keys::unlockedVehicleKey(int(1 + rng_() % keys::kBusCount)), keys::kVehicleUnlocked};
    if (roll < 22 && coins >= 300) {  // a purchase: the coins, then the vehicle
      pending_ = Step{keys::carKey(int(1 + rng_() % keys::kShopCarCount)), keys::kCarBought};
      return {std::string(keys::kTotalCoins), coins - 300};
    }
    return {std::string(keys::kTotalCoins), coins + 10};  // a coin picked up
  }

  std::mt19937_64 rng_;
  std::map<std::string, int32_t> saved_;
  std::optional<Step> pending_;
};

}  // namespace terminus::test
