// The loader's model (scene_model.h) into a Scene: objects in scene order, their parts,
// field values typed through the registry, references to objects, parts and assets, then
// each kind's own check. Nothing runs: the scene is handed back unstarted, or dropped
// whole when anything was wrong.
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/engine.h"
#include "engine/scene_image.h"
#include "engine/scene_json.h"
#include "engine/scene_model.h"
#include "engine/scene_paths.h"
#include "platform/ui_button.h"

namespace terminus::scene {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Quoted by both reference() and resolve(), so a value of the wrong type and an empty text get the
// same hint.
constexpr const char* kReferenceForms = "a path from the scene's roots, \"./path\" inside a prefab, \"#id\", or null";

// Good for one build() call: built_, objectCount_ and assetChecks_ are not reset. With a null
// record nothing is recorded; otherwise every value put into a part also goes into the record, in
// the same order.
class Builder {
 public:
  Builder(Engine& engine, const fs::path& root, SceneModel& model, Errors& errors, ImageRecord* record)
      : engine_(engine), root_(root), model_(model), errors_(errors), record_(record) {}

  // Works in passes over the whole tree: all objects, all parts, then field values, then checks. A
  // field may refer to an object or part that comes later in the scene, so filling has to wait
  // until everything exists. The errors belong to the caller, so one that was there on entry also
  // makes the result null.
  std::unique_ptr<Scene> build(int buildIndex) {
    auto scene = engine_.newScene(model_.name, buildIndex);
    scene_ = scene.get();
    if (!model_.sky.empty()) {
      // An unknown sky material does not stop the build, so mistakes in the parts are reported in
      // the same run; the scene is dropped at the end.
      if (Material* m = engine_.assets().material(model_.sky))
        scene->setSkyMaterial(m);
      else
        errors_.add(model_.skyWhere, "no material named '" + model_.sky + "' in the asset manifest" +
                                         suggestion(model_.sky, materialNames()));
    }
    for (auto& n : model_.roots) createObject(*n, nullptr);
    for (auto& n : model_.roots) createParts(*n);
    // Parts skipped here because the errors are full still have ok set to true; the same test in
    // the next loop keeps them from being checked unfilled.
    for (auto& b : built_)
      if (!errors_.full()) fill(b);
    for (auto& b : built_)
      if (b.ok && !errors_.full()) check(b);
    if (!errors_.empty()) return nullptr;
    return scene;
  }

 private:
  // Points into the model's part lists and into the scene, so those lists must stay put while
  // built_ is in use.
  struct Built {
    PartModel* model;
    Part* part;
    bool ok = true;  // every field was written; only then is the kind's own check fair
  };

  // -- objects and parts, in scene order ------------------------------------------------------
  void createObject(ObjectModel& n, SceneObject* parent) {
    SceneObject& o = scene_->create(n.name, parent);
    o.setTag(n.tag);
    o.setLocalPosition(n.position);
    o.setLocalEulerAngles(n.rotation);
    o.setLocalScale(n.scale);
    o.setActive(n.active);
    // The link from model to scene: createParts() adds parts through it, and references are turned
    // into objects through it.
    n.built = &o;
    // Numbers objects parent first, then children: root A with children B and C, followed by root
    // D, gives 0, 1, 2, 3. createParts() walks the tree in the same order, so the position of an
    // object in the record equals its index, and a parent's number is lower than its children's.
    n.index = objectCount_++;
    for (auto& c : n.children) createObject(*c, &o);
  }

  void createParts(ObjectModel& n) {
    if (record_) recordObject(n);
    for (auto& p : n.parts) {
      // The kind must be known by now, as it is used without a test.
      std::unique_ptr<Part> part = p.kind->create();
      part->setEnabled(p.enabled);
      built_.push_back({&p, &scene_->addPart(*n.built, std::move(part))});
    }
    for (auto& c : n.children) createParts(*c);
  }

  void recordObject(const ObjectModel& n) {
    ImageWriter& w = record_->objects;
    // The parent's index is final here because createObject() has already run over the whole tree.
    // A root has no parent and gets kNone.
    w.u32(n.parent ? n.parent->index : kNone);
    w.text(n.name);
    w.text(n.tag);
    w.u8(n.active);
    w.vec3(n.position);
    w.vec3(n.rotation);
    w.vec3(n.scale);
    w.u32(uint32_t(n.parts.size()));
    for (const auto& p : n.parts) {
      w.u32(record_->name(p.kind->name));
      w.u8(p.enabled);
    }
    ++record_->objectCount;
    record_->partCount += uint32_t(n.parts.size());
  }

  void fill(Built& b) {
    // For each part the record holds the number of fields set, then for each of them its index and
    // its value. Fields the model does not mention are not recorded and keep what the part was
    // created with.
    if (record_) record_->values.u32(uint32_t(b.model->fields.size()));
    for (const auto& v : b.model->fields) {
      // Subtracting pointers gives the field's position in its kind (the third field gives 2), so
      // v.field must point into that very list and not at a copy.
      if (record_) record_->values.u32(uint32_t(v.field - b.model->kind->fields.data()));
      void* slot = v.field->address(*b.part);
      // One bad field does not end the loop: the others are still tried, so their errors show up
      // too.
      if (!write(*v.field, v.field->type, slot, *v.value, v.where, v.scope)) b.ok = false;
    }
  }

  // Where a field's value came from: the field's own pointer (an override may have set it).
  Where fieldWhere(const Built& b, const std::string& name) const {
    Where where = b.model->where.at(name);
    // There is no early exit, so if a name occurs more than once the last entry decides the place.
    for (const auto& v : b.model->fields)
      if (v.field->name == name) where = v.where;
    return where;
  }

  // The value rules of the kind's fields, then its own check; a message that starts with a
  // field's name points at that field.
  void check(const Built& b) {
    const KindInfo& kind = *b.model->kind;
    std::optional<std::string> problem = partProblem(kind, *b.part);
    if (!problem) return;
    Where where = b.model->where;
    std::string what = kind.name + ": " + *problem;
    // For a problem such as "mass: must be positive" on a kind with a field mass, the error points
    // at that field and reads "must be positive". If the text before the colon is not a field, the
    // whole message is kept, with the kind's name in front and the part as its place.
    if (auto colon = problem->find(": "); colon != std::string::npos) {
      std::string name = problem->substr(0, colon);
      if (kind.field(name)) {
        where = fieldWhere(b, name);
        what = problem->substr(colon + 2);
      }
    }
    errors_.add(where, what);
  }

  // -- values -----------------------------------------------------------------------------------
  bool write(const FieldInfo& f, const FieldType& t, void* slot, const json& v, const Where& w, int scope) {
    // Returns false so that a case can report and fail in a single return statement.
    auto expected = [&](const std::string& what) {
      errors_.add(w, "expected " + what + ", got " + describeJson(v));
      return false;
    };
    // f is the field as declared and t the type being written now: the field's own type, or its
    // element type when the Array case calls back in. A case returns true only after the slot is
    // filled and, with a record, the value is recorded.
    switch (t.kind) {
      case FieldKind::Int: {
        constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
        // Unsigned values are compared as unsigned first. Read straight into an int64_t,
        // 18446744073709551615 would turn into -1 and pass the range test. A number with a
        // fraction part, even 3.0, is not an integer to the JSON library and is refused.
        bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= uint64_t(hi)
                                           : v.is_number_integer() && v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
        if (!fits)
          return expected(std::string(fieldKindName(t.kind)) + " from " + std::to_string(lo) + " to " +
                          std::to_string(hi));
        *static_cast<int32_t*>(slot) = int32_t(v.get<int64_t>());
        if (record_) record_->values.i32(*static_cast<int32_t*>(slot));
        return true;
      }
      case FieldKind::Float: {
        // The limit is that of a float, because a number like 1e39 is finite as a double but does
        // not fit the slot.
        auto d = finiteNumber(v, std::numeric_limits<float>::max());
        if (!d) return expected("a finite number (32-bit)");
        *static_cast<float*>(slot) = float(*d);
        if (record_) record_->values.f32(float(*d));
        return true;
      }
      case FieldKind::Double: {
        auto d = finiteNumber(v, std::numeric_limits<double>::max());
        if (!d) return expected("a finite number");
        *static_cast<double*>(slot) = *d;
        if (record_) record_->values.f64(*d);
        return true;
      }
      case FieldKind::Bool:
        if (!v.is_boolean()) return expected(fieldKindName(t.kind));
        *static_cast<bool*>(slot) = v.get<bool>();
        if (record_) record_->values.u8(v.get<bool>());
        return true;
      case FieldKind::Text:
        if (!v.is_string()) return expected(fieldKindName(t.kind));
        *static_cast<std::string*>(slot) = v.get<std::string>();
        if (record_) record_->values.text(v.get_ref<const std::string&>());
        return true;
      case FieldKind::Choice: {
        std::string names;
        // The list for the error message grows while no choice matches: a, b and c end up as "a",
        // "b" or "c". On a match the choice's index is recorded, so the record depends on the
        // order of the choices.
        for (size_t i = 0; i < f.choices.size(); ++i) {
          if (v.is_string() && v.get_ref<const std::string&>() == f.choices[i]) {
            f.setChoice(slot, i);
            if (record_) record_->values.u32(uint32_t(i));
            return true;
          }
          names += (i == 0 ? "\"" : i + 1 == f.choices.size() ? " or \"" : ", \"") + f.choices[i] + "\"";
        }
        return expected(names);
      }
      case FieldKind::Vec3: {
        double c[3];
        bool ok = v.is_array() && v.size() == 3;
        // Stops at the first bad component; c is read only when all three were set.
        for (std::size_t i = 0; ok && i < 3; ++i) {
          auto d = finiteNumber(v[i], std::numeric_limits<float>::max());
          ok = bool(d);
          if (ok) c[i] = *d;
        }
        if (!ok) return expected(std::string(fieldKindName(t.kind)) + " (finite)");
        *static_cast<Vec3*>(slot) = {float(c[0]), float(c[1]), float(c[2])};
        if (record_) record_->values.vec3(*static_cast<Vec3*>(slot));
        return true;
      }
      case FieldKind::Object: {
        ObjectModel* target = nullptr;
        // A JSON null succeeds with a null target, so the lines below have to handle both cases.
        if (!reference(v, w, scope, target)) return false;
        *static_cast<ObjectRef*>(slot) = target ? target->built : nullptr;
        if (record_) record_->values.u32(target ? target->index : kNone);
        return true;
      }
      case FieldKind::PartRef:
        return writePartRef(f, t, slot, v, w, scope);
      case FieldKind::Asset:
        return writeAsset(t, slot, v, w);
      case FieldKind::Array: {
        // Compares addresses, not contents: t is f.element itself only when this case was reached
        // from its own loop below, which means an array inside an array.
        if (&t == &f.element || !f.resize || !f.elementAt) {
          errors_.add(w, "the field '" + f.name + "' holds arrays of arrays, which a scene cannot fill");
          return false;
        }
        if (!v.is_array()) return expected(std::string("an array of ") + plural(f.element.kind));
        // The size is set before any element address is taken, since resizing may move the
        // elements. An empty array is valid and clears the field.
        f.resize(slot, v.size());
        if (record_) record_->values.u32(uint32_t(v.size()));
        bool ok = true;
        // An element's place is spelled out only for an element that is wrong: a height
        // field's tens of thousands of numbers would otherwise each make a pointer.
        for (std::size_t i = 0; i < v.size() && !errors_.full(); ++i) {
          void* at = f.elementAt(slot, i);
          // write() stands to the left of && so that it still runs after an earlier element
          // failed, and each wrong element gets its own error.
          if (!writeNumber(f.element, at, v[i])) ok = write(f, f.element, at, v[i], w.at(i), scope) && ok;
        }
        return ok;
      }
    }
    // Every case above returns, so only a kind without a case gets here.
    return expected("a value of a kind this loader knows");
  }

  // A finite float or double written and recorded as write() would; false (nothing
  // written) for anything else, which write() then reports.
  bool writeNumber(const FieldType& t, void* slot, const json& v) {
    if (t.kind != FieldKind::Float && t.kind != FieldKind::Double) return false;
    // These limits must match those in write(); otherwise a number could be accepted inside an
    // array and refused as a single field, or the other way round.
    auto d = finiteNumber(v, t.kind == FieldKind::Float ? std::numeric_limits<float>::max()
                                                        : std::numeric_limits<double>::max());
    if (!d) return false;
    if (t.kind == FieldKind::Float) {
      *static_cast<float*>(slot) = float(*d);
      if (record_) record_->values.f32(float(*d));
    } else {
      *static_cast<double*>(slot) = *d;
      if (record_) record_->values.f64(*d);
    }
    return true;
  }

  // Integers are accepted too, so 3 is read as 3.0. Texts that look like numbers are not
  // converted.
  static std::optional<double> finiteNumber(const json& v, double limit) {
    if (!v.is_number()) return std::nullopt;
    double d = v.get<double>();
    // The limit itself is allowed. The test uses the absolute value, so it holds for negative
    // numbers as well.
    if (!std::isfinite(d) || std::fabs(d) > limit) return std::nullopt;
    return d;
  }

  static std::string plural(FieldKind k) {
    switch (k) {
      case FieldKind::Int:
        return "integers";
      case FieldKind::Float:
      case FieldKind::Double:
        return "numbers";
      case FieldKind::Bool:
        return "true or false values";
      case FieldKind::Text:
        return "texts";
      case FieldKind::Vec3:
        return "arrays of 3 numbers";
      case FieldKind::Object:
        return "object references";
      case FieldKind::PartRef:
        return "part references";
      case FieldKind::Asset:
        return "asset names";
      case FieldKind::Array:
        return "arrays";
      case FieldKind::Choice:
        return "names";
    }
    return "values";
  }

  // -- references -------------------------------------------------------------------------------
  // False (and reported) when `v` is not a reference or names nothing; a null sets `target` null.
  bool reference(const json& v, const Where& w, int scope, ObjectModel*& target) {
    target = nullptr;
    if (v.is_null()) return true;
    if (!v.is_string()) {
      errors_.add(w, std::string("expected ") + fieldKindName(FieldKind::Object) + " (" + kReferenceForms + "), got " +
                         describeJson(v));
      return false;
    }
    std::string why;
    // The scope number selects the file whose ids and prefab root apply to this value. It is used
    // as an index without a test, so it must be valid for model_.scopes.
    target = resolve(v.get_ref<const std::string&>(), model_.scopes[std::size_t(scope)], why);
    if (!target) errors_.add(w, "dangling reference " + describeJson(v) + ": " + why);
    return target != nullptr;
  }

  // Tries the forms in a fixed order: empty, "#id", ".", "./path", plain path. A null result
  // leaves the reason in why, which reference() puts into its error.
  ObjectModel* resolve(const std::string& ref, const Scope& scope, std::string& why) {
    if (ref.empty()) {
      why = std::string("an empty text names nothing; write ") + kReferenceForms;
      return nullptr;
    }
    if (ref[0] == '#') {
      // Ids are looked up in the given scope alone, so two files may use the same id without
      // clashing.
      auto it = scope.ids.find(std::string_view(ref).substr(1));
      if (it != scope.ids.end()) return it->second;
      why = "no object has the id '" + ref.substr(1) + "' in " + scope.file;
      return nullptr;
    }
    if (ref == ".") {
      if (scope.root) return scope.root;
      why = "'.' names a prefab's root object; in a scene file name the object by its path";
      return nullptr;
    }
    // rfind with position 0 tests only the start of the text. Inside a prefab, "./Arm/Hand" looks
    // for "Arm/Hand" among the root's children, so the root's own name is not part of the path.
    if (ref.rfind("./", 0) == 0 && scope.root)
      return findPath(scope.root->children, ref.substr(2),
                      "'" + scope.root->name + "' (the root of " + scope.file + ")", why);
    // Without a prefab root the leading "./" is dropped, so "./Door" and "Door" mean the same in a
    // scene file. Inside a prefab, a path without "./" is searched from the scene's roots and can
    // lead out of the prefab.
    return findPath(model_.roots, ref.rfind("./", 0) == 0 ? ref.substr(2) : ref, "the scene's root objects", why);
  }

  bool writePartRef(const FieldInfo& f, const FieldType& t, void* slot, const json& v, const Where& w, int scope) {
    if (!f.setPart) {
      errors_.add(w, "the field '" + f.name + "' cannot be filled from a scene (its part type is not known)");
      return false;
    }
    ObjectModel* target = nullptr;
    if (!reference(v, w, scope, target)) return false;
    if (!target) {
      // A null takes one number in the record, a found part takes two: its object's index and its
      // position on that object. Whoever reads the record must test the first for kNone before
      // reading a second.
      if (record_) record_->values.u32(kNone);
      return f.setPart(slot, nullptr);
    }
    const auto& parts = target->built->parts();
    // setPart decides whether a part fits the field, and the first one it accepts wins. With two
    // fitting parts on one object, the second cannot be reached by a reference.
    for (std::size_t i = 0; i < parts.size(); ++i)
      if (f.setPart(slot, parts[i].get())) {
        if (record_) {
          record_->values.u32(target->index);
          record_->values.u32(uint32_t(i));
        }
        return true;
      }
    // Needed only for the wording of the error; a type the registry does not know gets the general
    // phrase.
    const KindInfo* wanted = engine_.registry().find(t.target);
    errors_.add(w, "'" + target->built->path() + "' has no " +
                       (wanted ? wanted->name + " part" : "part of the kind this field takes"));
    return false;
  }

  bool writeAsset(const FieldType& t, void* slot, const json& v, const Where& w) {
    // The type is settled before the slot is touched, because the casts below rely on it: a slot
    // cast to the wrong AssetRef would be undefined behaviour.
    const bool clip = t.target == typeid(SoundClip), material = t.target == typeid(Material);
    if (!clip && !material) {
      errors_.add(w, "this field takes an asset of a type the asset manifest does not hold");
      return false;
    }
    if (v.is_null()) {
      if (clip)
        *static_cast<AssetRef<SoundClip>*>(slot) = nullptr;
      else
        *static_cast<AssetRef<Material>*>(slot) = nullptr;
      // A leading 0 means no asset; a 1 is followed by the asset's name. The name is recorded
      // because a pointer would mean nothing in another run.
      if (record_) record_->values.u8(0);
      return true;
    }
    if (!v.is_string()) {
      errors_.add(w,
                  std::string("expected ") + (clip ? "a sound clip" : "a material") + " name, got " + describeJson(v));
      return false;
    }
    const std::string& name = v.get_ref<const std::string&>();
    const AssetLibrary& assets = engine_.assets();
    if (clip) {
      SoundClip* c = assets.clip(name);
      if (!c) {
        std::vector<std::string> names;
        for (const auto& [n, _] : assets.clips()) names.push_back(n);
        errors_.add(w, "no sound clip named '" + name + "' in the asset manifest" + suggestion(name, names));
        return false;
      }
      // Tested before the slot is set, so a refused asset does not end up in the part.
      if (!assetFileInside(c, c->file, w)) return false;
      *static_cast<AssetRef<SoundClip>*>(slot) = c;
    } else {
      Material* m = assets.material(name);
      if (!m) {
        errors_.add(w, "no material named '" + name + "' in the asset manifest" + suggestion(name, materialNames()));
        return false;
      }
      if (!assetFileInside(m, m->texture, w)) return false;
      *static_cast<AssetRef<Material>*>(slot) = m;
    }
    if (record_) {
      record_->values.u8(1);
      record_->values.text(name);
    }
    return true;
  }

  // A manifest may name files that lead out of the content folder (a symbolic link);
  // a scene that uses such an asset does not load.
  bool assetFileInside(const void* asset, const std::string& file, const Where& w) {
    if (file.empty()) return true;
    // The path is resolved once for each asset, however many fields use it. An empty text stands
    // for a good file, so a success clears whatever was left in it, and a refusal has to leave its
    // reason there.
    auto [it, fresh] = assetChecks_.try_emplace(asset);
    if (fresh && resolveContentPath(root_, file, it->second)) it->second.clear();
    if (it->second.empty()) return true;
    // The stored reason is reported again at every field that uses the asset, each time with that
    // field's own place.
    errors_.add(w, "the asset's file in the manifest: " + it->second);
    return false;
  }

  std::vector<std::string> materialNames() const {
    std::vector<std::string> names;
    for (const auto& [n, _] : engine_.assets().materials()) names.push_back(n);
    return names;
  }

  Engine& engine_;
  fs::path root_;
  SceneModel& model_;
  Errors& errors_;
  ImageRecord* record_;
  // Does not own the scene; build() holds it and sets this before the first object is created.
  Scene* scene_ = nullptr;
  uint32_t objectCount_ = 0;
  std::vector<Built> built_;
  std::map<const void*, std::string> assetChecks_;  // asset -> what is wrong with its file ("" fine)
};

}  // namespace

std::optional<std::string> partProblem(const KindInfo& kind, const Part& part) {
  try {
    // A kind with checks of its own is judged by those alone; the button test below is reached
    // only for kinds that have none.
    if (kind.validate || !kind.valueChecks.empty()) return kind.checkValues(part);
    if (auto* button = dynamic_cast<const UiButton*>(&part)) return button->bindingError();
  } catch (const std::exception& e) {
    // An exception thrown by a check becomes an ordinary problem text, so one failing check does
    // not end the whole load.
    return "the check of " + kind.name + " failed: " + e.what();
  }
  return std::nullopt;
}

// The model is not const because the build writes each object's index and scene pointer into it.
// Those pointers lead into the scene and are valid no longer than it is, so they must not be
// followed after a null result.
std::unique_ptr<Scene> buildScene(Engine& engine, const fs::path& root, SceneModel& model, int buildIndex,
                                  Errors& errors, ImageRecord* record) {
  return Builder(engine, root, model, errors, record).build(buildIndex);
}

}  // namespace terminus::scene
