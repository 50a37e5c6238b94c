#pragma once
// The persistent store of integers keyed by text. Once set() returns, the value survives
// a crash or kill of the game.
#include <cstdint>
#include <string>
#include <string_view>

namespace terminus {

class PrefsStore {
 public:
  virtual ~PrefsStore() = default;
  virtual bool has(std::string_view key) const = 0;
  /// The stored value, or 0 when the key is absent.
  virtual int32_t get(std::string_view key) const = 0;
  virtual void set(std::string_view key, int32_t value) = 0;
};

/// Keys built at run time: the prefix followed by the number in plain decimal ("Car_2").
inline std::string numberedKey(std::string_view prefix, int number) {
  return std::string(prefix) + std::to_string(number);
}

}  // namespace terminus
