#pragma once
// Generation-checked ids for things that can outlive their target (delayed calls,
// sequence runs, trigger pairs). A stale handle never resolves.
#include <cstdint>
#include <functional>

namespace terminus {

struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live slot

  constexpr bool valid() const { return generation != 0; }
  constexpr bool operator==(const Handle&) const = default;
  constexpr auto operator<=>(const Handle&) const = default;
  constexpr uint64_t key() const { return (uint64_t(generation) << 32) | index; }
};

}  // namespace terminus

template <>
struct std::hash<terminus::Handle> {
  size_t operator()(const terminus::Handle& h) const noexcept { return std::hash<uint64_t>{}(h.key()); }
};
