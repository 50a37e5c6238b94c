// A scene's image back into a Scene (scene_image.h). The calls are the builder's own, in
// its order: every object, then every part, then every field value, then every kind's
// check; so a scene built from its image is the scene built from its files.
#include "engine/scene_image.h"

#include <vector>

#include "engine/engine.h"
#include "engine/scene_model.h"
#include "engine/scene_paths.h"

namespace terminus::scene {

namespace {

// Rebuilds a scene by reading its image once, front to back, so each stage must consume exactly
// the bytes the writer put there. The early stages fill kinds_ and objects_, and later indices in
// the image point into these, which fixes the order of the stages. A read past the end yields
// zeros instead of stopping, so build() tests in_.ok() between stages and range-checks indices
// before using them. On failure why_ holds the reason, null is returned and the half-built scene
// is destroyed. An instance serves one build(), since nothing is reset.
class Instantiator {
 public:
  Instantiator(Engine& engine, const std::filesystem::path& root, std::string_view image, std::string& why)
      : engine_(engine), root_(root), in_(image), why_(why) {}

  std::unique_ptr<Scene> build(int buildIndex) {
    // A name takes at least the 4 bytes of its length, so with 40 bytes left a count above 10 is
    // refused.
    uint32_t names = in_.count(4);
    for (uint32_t i = 0; i < names && in_.ok(); ++i) {
      std::string_view name = in_.text();
      const KindInfo* kind = engine_.registry().find(std::string(name));
      if (!kind && in_.ok()) return fail("the image names a kind the registry does not hold");
      // After a failed read this may push null; the loop then ends and the check below returns
      // before the entry is used.
      kinds_.push_back(kind);
    }
    std::string sceneName(in_.text());
    std::string sky(in_.text());
    // These bounds also limit the reserve() calls below. A part takes 5 bytes: 4 for its kind
    // index and 1 for enabled.
    uint32_t objects = in_.count(32), parts = in_.count(5);
    if (!in_.ok()) return fail("the image is malformed");

    auto scene = engine_.newScene(sceneName, buildIndex);
    if (!sky.empty()) {
      Material* m = engine_.assets().material(sky);
      if (!m) return fail("the sky's material is not in the asset manifest");
      scene->setSkyMaterial(m);
    }
    // Objects, each with its parts' kinds; the parts are made once every object exists.
    objects_.reserve(objects);
    struct PendingPart {
      uint32_t object;
      const KindInfo* kind;
      bool enabled;
    };
    std::vector<PendingPart> pending;
    pending.reserve(parts);
    for (uint32_t i = 0; i < objects && in_.ok(); ++i) {
      uint32_t parent = in_.u32();
      // Object 3 may name only 0, 1 or 2 as its parent, so objects_[parent] already exists and no
      // cycle can form.
      if (parent != kNone && parent >= i) return fail("an object's parent comes after it");
      std::string_view name = in_.text();
      std::string_view tag = in_.text();
      bool active = in_.u8() != 0;
      // Declarators are initialised from left to right, which keeps these reads in the image's
      // order.
      Vec3 position = in_.vec3(), rotation = in_.vec3(), scale = in_.vec3();
      uint32_t count = in_.count(5);
      if (!in_.ok()) break;
      SceneObject& o = scene->create(std::string(name), parent == kNone ? nullptr : objects_[parent]);
      o.setTag(std::string(tag));
      o.setLocalPosition(position);
      o.setLocalEulerAngles(rotation);
      o.setLocalScale(scale);
      o.setActive(active);
      objects_.push_back(&o);
      for (uint32_t p = 0; p < count; ++p) {
        uint32_t kind = in_.u32();
        bool enabled = in_.u8() != 0;
        if (kind >= kinds_.size()) return fail("a part names no kind of the image");
        pending.push_back({i, kinds_[kind], enabled});
      }
    }
    // Also compares the header's totals with what was read: 12 parts announced and 11 listed is
    // refused before any part is made.
    if (!in_.ok() || objects_.size() != objects || pending.size() != parts) return fail("the image is malformed");
    std::vector<Part*> built;
    built.reserve(pending.size());
    // built[i] belongs to pending[i]; the value and check loops below rely on this pairing.
    for (const auto& p : pending) {
      std::unique_ptr<Part> part = p.kind->create();
      part->setEnabled(p.enabled);
      built.push_back(&scene->addPart(*objects_[p.object], std::move(part)));
    }
    // Values come after all parts exist, because a part reference may point to a part further on.
    // A part with no written fields still has a count of 0 here.
    for (std::size_t i = 0; i < built.size(); ++i) {
      const KindInfo& kind = *pending[i].kind;
      uint32_t fields = in_.count(4);
      for (uint32_t f = 0; f < fields && in_.ok(); ++f) {
        uint32_t index = in_.u32();
        if (index >= kind.fields.size()) return fail("a value names no field of its kind");
        const FieldInfo& field = kind.fields[index];
        // read() has already set why_, so calling fail() here would overwrite the precise reason.
        if (!read(field, field.type, field.address(*built[i]))) return nullptr;
      }
      if (!in_.ok()) return fail("the image is malformed");
    }
    if (!in_.atEnd()) return fail("the image goes on past its scene");
    // Checks wait until all values are in, so that a check sees its part complete.
    for (std::size_t i = 0; i < built.size(); ++i)
      if (partProblem(*pending[i].kind, *built[i])) return fail("a part's check fails");
    return scene;
  }

 private:
  std::nullptr_t fail(const char* what) {
    why_ = what;
    return nullptr;
  }
  bool bad(const char* what) {
    why_ = what;
    return false;
  }

  // `t` is passed apart from `f` because an array's elements have type f.element but still use the
  // choices and setters of `f`. `slot` must point to the C++ type that t.kind stands for, as the
  // casts are unchecked. Plain values return true even after a short read; build() tests in_.ok()
  // once the part's fields are done.
  bool read(const FieldInfo& f, const FieldType& t, void* slot) {
    switch (t.kind) {
      case FieldKind::Int:
        *static_cast<int32_t*>(slot) = in_.i32();
        return true;
      case FieldKind::Float:
        *static_cast<float*>(slot) = in_.f32();
        return true;
      case FieldKind::Double:
        *static_cast<double*>(slot) = in_.f64();
        return true;
      case FieldKind::Bool:
        *static_cast<bool*>(slot) = in_.u8() != 0;
        return true;
      case FieldKind::Text:
        *static_cast<std::string*>(slot) = std::string(in_.text());
        return true;
      case FieldKind::Choice: {
        uint32_t i = in_.u32();
        if (i >= f.choices.size()) return bad("a choice outside its field's names");
        f.setChoice(slot, i);
        return true;
      }
      case FieldKind::Vec3:
        *static_cast<Vec3*>(slot) = in_.vec3();
        return true;
      case FieldKind::Object: {
        uint32_t i = in_.u32();
        if (i != kNone && i >= objects_.size()) return bad("a reference to no object");
        *static_cast<ObjectRef*>(slot) = i == kNone ? nullptr : objects_[i];
        return true;
      }
      case FieldKind::PartRef: {
        if (!f.setPart) return bad("a part reference the field cannot hold");
        uint32_t i = in_.u32();
        // A null reference is kNone alone, with no part index after it; reading one would shift
        // all later values.
        if (i == kNone) return f.setPart(slot, nullptr);
        uint32_t k = in_.u32();
        if (i >= objects_.size() || k >= objects_[i]->parts().size())
          return bad("a reference to no part");
        if (!f.setPart(slot, objects_[i]->parts()[k].get())) return bad("a part of another kind");
        return true;
      }
      case FieldKind::Asset:
        return readAsset(t, slot);
      case FieldKind::Array: {
        // An array inside an array is recognised by address: `t` is f.element only when called
        // from the loop below.
        if (&t == &f.element || !f.resize || !f.elementAt) return bad("an array the field cannot hold");
        // Each element takes at least 1 byte, so a damaged count cannot make resize() ask for more
        // elements than there are bytes left.
        uint32_t n = in_.count(1);
        if (!in_.ok()) return bad("the image is malformed");
        f.resize(slot, n);
        for (uint32_t i = 0; i < n; ++i)
          if (!read(f, f.element, f.elementAt(slot, i))) return false;
        return in_.ok() || bad("the image is malformed");
      }
    }
    return bad("a value of a kind this loader does not know");
  }

  bool readAsset(const FieldType& t, void* slot) {
    const bool clip = t.target == typeid(SoundClip);
    if (!clip && t.target != typeid(Material)) return bad("an asset of an unknown type");
    // A zero byte stands for no asset, and no name follows it.
    if (in_.u8() == 0) {
      if (clip)
        *static_cast<AssetRef<SoundClip>*>(slot) = nullptr;
      else
        *static_cast<AssetRef<Material>*>(slot) = nullptr;
      return true;
    }
    std::string_view name = in_.text();
    // Each asset once per load: found in the manifest, its file inside the content folder.
    auto [it, fresh] = assets_.try_emplace(std::string(name), nullptr);
    // The entry stays null when the lookup or the path check fails, and the test below turns that
    // into a failed load.
    if (fresh) {
      if (clip) {
        SoundClip* c = engine_.assets().clip(name);
        if (c && fileInside(c->file)) it->second = c;
      } else {
        Material* m = engine_.assets().material(name);
        if (m && fileInside(m->texture)) it->second = m;
      }
    }
    if (!it->second) return bad("an asset is not in the manifest, or its file is outside the content folder");
    if (clip)
      *static_cast<AssetRef<SoundClip>*>(slot) = static_cast<SoundClip*>(it->second);
    else
      *static_cast<AssetRef<Material>*>(slot) = static_cast<Material*>(it->second);
    return true;
  }

  // An empty name passes, since there is no file to locate. The resolver's own reason is dropped
  // in favour of the caller's message.
  bool fileInside(const std::string& file) const {
    std::string ignored;
    return file.empty() || resolveContentPath(root_, file, ignored).has_value();
  }

  Engine& engine_;
  const std::filesystem::path& root_;
  ImageReader in_;
  std::string& why_;
  std::vector<const KindInfo*> kinds_;
  // Borrowed from the scene being built, in image order, so that an object index in the image is
  // an index here.
  std::vector<SceneObject*> objects_;
  std::map<std::string, void*, std::less<>> assets_;
};

}  // namespace

// `why` is written only on failure. `image` and `root` are held by reference, so they must outlive
// the call.
std::unique_ptr<Scene> instantiateImage(Engine& engine, const std::filesystem::path& root, std::string_view image,
                                        int buildIndex, std::string& why) {
  return Instantiator(engine, root, image, why).build(buildIndex);
}

}  // namespace terminus::scene
