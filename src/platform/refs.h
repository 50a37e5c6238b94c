#pragma once
// References that scripts hold in their fields: to objects, to parts, to assets, and
// arrays of them. Following a null reference or indexing past an array's end is a
// content fault: it is reported once and gives an inert value, so the code goes on.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene_object.h"

namespace terminus {

/// A reference to an object of the same scene (valid until the scene ends).
class ObjectRef {
 public:
  ObjectRef() = default;
  // Implicit on purpose, like a pointer. The inert object becomes a null reference, so a
  // reference kept from a failed lookup never points at a value that is replaced later.
  ObjectRef(SceneObject* o) : ptr_(o && !o->inert() ? o : nullptr) {}  // NOLINT
  ObjectRef(SceneObject& o) : ObjectRef(&o) {}                          // NOLINT

  SceneObject* operator->() const { return &deref(); }
  SceneObject& operator*() const { return deref(); }
  SceneObject* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool operator==(const ObjectRef& o) const = default;

 private:
  SceneObject& deref() const {
    if (ptr_) return *ptr_;
    reportContentFault("null object reference");
    return inertObject();
  }
  SceneObject* ptr_ = nullptr;
};

/// A reference to a part of kind T of the same scene.
template <class T>
class PartRef {
 public:
  using element_type = T;
  PartRef() = default;
  // An inert part (not attached to an object) becomes a null reference, as above.
  PartRef(T* p) : ptr_(p && p->attached() ? p : nullptr) {}  // NOLINT
  PartRef(T& p) : PartRef(&p) {}                              // NOLINT

  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }
  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool operator==(const PartRef& o) const = default;

 private:
  T& deref() const {
    if (ptr_) return *ptr_;
    reportContentFault("null part reference");
    return inertPart<T>();
  }
  T* ptr_ = nullptr;
};

/// A reference to an asset of kind T (sound clip, material); assets outlive scenes.
template <class T>
class AssetRef {
 public:
  using element_type = T;
  AssetRef() = default;
  AssetRef(T* p) : ptr_(p) {}  // NOLINT

  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }
  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool operator==(const AssetRef& o) const = default;

 private:
  T& deref() const {
    if (ptr_) return *ptr_;
    reportContentFault("null asset reference");
    thread_local T inert;
    inert = T{};
    return inert;
  }
  T* ptr_ = nullptr;
};

/// An array field. Indexing outside 0..size-1 is a content fault and gives a fresh
/// default element (a null reference, 0, false or empty text).
template <class T>
class Array {
 public:
  using value_type = T;
  Array() = default;
  Array(std::initializer_list<T> items) : items_(items) {}
  explicit Array(int count) : items_(count > 0 ? size_t(count) : 0) {}

  int size() const { return int(items_.size()); }
  bool empty() const { return items_.empty(); }
  /// Replace the contents with `count` default elements ("create with count entries").
  void assign(int count) {
    ++version_;
    items_.assign(count > 0 ? size_t(count) : 0, T{});
  }
  void push_back(T v) {
    ++version_;
    items_.push_back(std::move(v));
  }
  void clear() {
    ++version_;
    items_.clear();
  }

  T& operator[](int i) {
    ++version_;
    if (i >= 0 && i < size()) return items_[size_t(i)];
    return outOfRange(i);
  }
  const T& operator[](int i) const {
    if (i >= 0 && i < size()) return items_[size_t(i)];
    return const_cast<Array&>(*this).outOfRange(i);
  }

  auto begin() {
    ++version_;
    return items_.begin();
  }
  auto end() {
    ++version_;
    return items_.end();
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  std::vector<T>& items() {
    ++version_;
    return items_;
  }
  const std::vector<T>& items() const { return items_; }
  /// Counts the ways in that could change the elements (every non-const access): a
  /// reader that keeps something made from them makes it again when this moves on.
  uint64_t version() const { return version_; }

 private:
  T& outOfRange(int i) {
    reportContentFault("index " + std::to_string(i) + " outside an array of " + std::to_string(size()));
    thread_local T scratch;
    scratch = T{};
    return scratch;
  }
  std::vector<T> items_;
  uint64_t version_ = 0;
};

}  // namespace terminus
