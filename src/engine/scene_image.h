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
  const std::string& bytes() const { return out_; }

 private:
  void raw(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
  std::string out_;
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
