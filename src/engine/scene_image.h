#pragma once
// A scene's image: what the scene builder wrote down while it built a scene from its files
// (scene_builder.cpp), and the one way back from it to a Scene. Internal to the loader and
// its cache (scene_cache.h).
//
// Layout (little-endian, as the machine writes it; the cache refuses another format):
//   names:   count, then each text (kind names, in first use)
//   scene:   name, sky (empty: the default), objects, parts
//   objects: in scene order (depth first), each: parent (index, or kNone for a root), name,
//            tag, active, position, rotation (Euler degrees), scale, its parts (each: kind
//            name index, enabled)
//   values:  for each part in the same order, its written fields (each: field index in
//            the kind, then the value as the field's type holds it: references as object
//            indices, part references as object and part indices, assets by name)
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <filesystem>

#include "platform/math.h"

namespace terminus {

class Engine;
class Scene;

namespace scene {

inline constexpr uint32_t kNone = 0xffffffffu;

class ImageWriter {
 public:
  void u8(uint8_t v) { out_.push_back(char(v)); }
  void u32(uint32_t v) { raw(&v, 4); }
  void u64(uint64_t v) { raw(&v, 8); }
  void i32(int32_t v) { raw(&v, 4); }
  void f32(float v) { raw(&v, 4); }
  void f64(double v) { raw(&v, 8); }
  void vec3(Vec3 v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  void text(std::string_view s) {
    u32(uint32_t(s.size()));
    out_.append(s);
  }
  /// Bytes as they stand (a file's magic).
  void append(std::string_view s) { out_.append(s); }
  const std::string& bytes() const { return out_; }

 private:
  void raw(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
  std::string out_;
};

// Reads what an ImageWriter wrote; any read past its end marks it bad and gives zeros from then on, so a
// malformed image ends in one check at the end of each stage, not a crash.
class ImageReader {
 public:
  explicit ImageReader(std::string_view bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return at_ == end_; }
  void fail() { ok_ = false; }

  uint8_t u8() {
    uint8_t v = 0;
    raw(&v, 1);
    return v;
  }
  uint32_t u32() {
    uint32_t v = 0;
    raw(&v, 4);
    return v;
  }
  uint64_t u64() {
    uint64_t v = 0;
    raw(&v, 8);
    return v;
  }
  int32_t i32() {
    int32_t v = 0;
    raw(&v, 4);
    return v;
  }
  float f32() {
    float v = 0;
    raw(&v, 4);
    return v;
  }
  double f64() {
    double v = 0;
    raw(&v, 8);
    return v;
  }
  Vec3 vec3() {
    Vec3 v;
    v.x = f32();
    v.y = f32();
    v.z = f32();
    return v;
  }
  std::string_view text() {
    uint32_t n = u32();
    if (!ok_ || std::size_t(end_ - at_) < n) {
      ok_ = false;
      return {};
    }
    std::string_view s(at_, n);
    at_ += n;
    return s;
  }
  /// A count of things each at least `least` bytes long: never more than could be left.
  uint32_t count(std::size_t least) {
    uint32_t n = u32();
    if (least > 0 && n > std::size_t(end_ - at_) / least) {
      ok_ = false;
      return 0;
    }
    return n;
  }

 private:
  void raw(void* p, std::size_t n) {
    if (!ok_ || std::size_t(end_ - at_) < n) {
      ok_ = false;
      return;
    }
    std::memcpy(p, at_, n);
    at_ += n;
  }
  const char* at_;
  const char* end_;
  bool ok_ = true;
};

/// What the builder writes down as it goes: the objects with their parts' kinds, and the
/// parts' values, in two streams that finish() joins behind the names and the scene.
struct ImageRecord {
  ImageWriter objects;
  ImageWriter values;
  uint32_t objectCount = 0;
  uint32_t partCount = 0;

  /// The index of a kind's name in the image's table of names.
  uint32_t name(const std::string& n) {
    auto [it, fresh] = names_.try_emplace(n, uint32_t(order_.size()));
    if (fresh) order_.push_back(n);
    return it->second;
  }
  std::string finish(const std::string& sceneName, const std::string& sky) const {
    ImageWriter head;
    head.u32(uint32_t(order_.size()));
    for (const auto& n : order_) head.text(n);
    head.text(sceneName);
    head.text(sky);
    head.u32(objectCount);
    head.u32(partCount);
    return head.bytes() + objects.bytes() + values.bytes();
  }

 private:
  std::map<std::string, uint32_t> names_;
  std::vector<std::string> order_;
};

/// Builds the scene an image describes: the same objects, parts and values, in the same
/// order and through the same calls as the builder made them. Each asset is looked up in
/// the manifest again and each kind's check runs again. Null and `why` when the image is
/// malformed or the scene no longer builds from it (the caller then reads the files).
std::unique_ptr<Scene> instantiateImage(Engine& engine, const std::filesystem::path& root, std::string_view image,
                                        int buildIndex, std::string& why);

}  // namespace scene
}  // namespace terminus
