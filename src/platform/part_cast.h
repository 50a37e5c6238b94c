#pragma once
// partAs<T>(part): dynamic_cast<T*>(part), remembered per most-derived type.
//
// The runtime's dynamic_cast walks the class chain comparing type names (a strcmp per
// step, names not being merged across shared objects), and the per-frame part look-ups
// ask the same few questions of the same few dozen part kinds thousands of times a frame.
// Whether the cast succeeds, and by how much it moves the pointer, depends only on the
// part's most-derived type, so the answer is kept per type_info: the same result as
// dynamic_cast, bit for bit, for a hash-table probe.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platform/part.h"

namespace terminus {

namespace part_cast {

/// Kinds remembered per target type; past that the cast is asked of the runtime.
constexpr size_t kSlots = 128;

struct Answer {
  const std::type_info* type = nullptr;
  std::ptrdiff_t delta = 0;  // bytes from the Part to the T; valid when `is`
  bool is = false;
};

template <class T>
struct Table {
  Answer slots[kSlots];
  size_t used = 0;
};

}  // namespace part_cast

template <class T>
T* partAs(Part* p) {
  using U = std::remove_const_t<T>;
  static_assert(std::is_polymorphic_v<U>);
  if (!p) return nullptr;
  const std::type_info* type = &typeid(*p);
  // Per thread: loaders may ask from a worker thread while the game asks on the main one.
  thread_local part_cast::Table<U> table;
  size_t at = (reinterpret_cast<uintptr_t>(type) >> 4) % part_cast::kSlots;
  for (size_t probes = 0; probes < part_cast::kSlots; ++probes, at = (at + 1) % part_cast::kSlots) {
    const part_cast::Answer& a = table.slots[at];
    if (a.type == type) return a.is ? reinterpret_cast<U*>(reinterpret_cast<char*>(p) + a.delta) : nullptr;
    if (!a.type) break;
  }
  U* t = dynamic_cast<U*>(p);
  if (table.used < part_cast::kSlots / 2) {
    // `at` is the empty slot the probe stopped at (the table is never more than half full).
    table.slots[at] = {type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(p) : 0, t != nullptr};
    ++table.used;
  }
  return t;
}

template <class T>
const T* partAs(const Part* p) {
  return partAs<T>(const_cast<Part*>(p));
}

}  // namespace terminus
