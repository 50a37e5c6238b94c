// Scene files and prefabs into the loader's model (scene_model.h): structure, names, ids,
// transforms, part kinds and field names, prefab instances with their overrides. Field
// values are typed and references resolved later, by the builder.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/registry.h"
#include "engine/scene_json.h"
#include "engine/scene_model.h"
#include "engine/scene_paths.h"

namespace terminus::scene {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Depth counts from 0, so an object at depth 63 is read and one at depth 64 is refused. A prefab's
// root takes the depth of its instance, so the limit bounds readObject's recursion across files
// too.
constexpr int kMaxObjectDepth = 64;          // objects inside objects, prefabs included
constexpr std::size_t kMaxPrefabDepth = 16;  // prefabs inside prefabs
constexpr std::size_t kMaxObjects = 200000;  // a guard against prefabs multiplying without end
// Every instance of a prefab reads (and the builder writes) all of the prefab's values
// again: a small prefab used many times is normal, a large one used many times is not.
// With this bound a load's work stays proportional to the size of its files.
constexpr std::size_t kMaxSceneValues = 2 * kMaxJsonValues;

// Keys starting with "//" are comments, allowed on any object of the format.
bool isComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// Walks the scene's JSON depth first and reads a prefab in place where an instance names it, so an
// object has its overrides before it joins its parent's list. A mistake goes into errors_ and
// reading carries on with the rest, so one load can report many. A null result means that piece is
// dropped, its cause already recorded. One Reader serves one load, because its caches and the
// model's counts are not reset.
class Reader {
 public:
  Reader(const Registry& registry, const fs::path& root, SceneModel& out, Errors& errors,
         const std::function<void(const std::string&)>& onDocument)
      : registry_(registry), root_(root), out_(out), errors_(errors), onDocument_(onDocument) {}

  void readSceneFile(const fs::path& file) {
    std::string rel = contentRelative(root_, file);
    // The scene must be scope 0 before anything else is read: its objects are read with scope 0
    // below, and readInstance looks there for the scene's name to catch a prefab reference that
    // leads back to it.
    out_.scopes.push_back(Scope{rel, nullptr, {}, {}});
    Where top{rel, "", nullptr};
    const json* doc = document(rel, file, top);
    if (!doc || !budget(rel, top)) return;
    if (!doc->is_object()) {
      errors_.add(top, "expected a scene: an object with \"name\" and \"objects\"");
      return;
    }
    checkKeys(*doc, top, {"name", "sky", "objects"}, "a scene");
    // The file's stem is the name when the scene gives none: scenes/town.json is called "town". A
    // bad "name" leaves it in place too, but adds an error.
    out_.name = file.stem().string();
    if (auto it = doc->find("name"); it != doc->end()) {
      if (it->is_string() && !it->get_ref<const std::string&>().empty())
        out_.name = it->get<std::string>();
      else
        errors_.add(top.at("name"), "expected the scene's name (a text), got " + describeJson(*it));
    }
    if (auto it = doc->find("sky"); it != doc->end()) {
      out_.skyWhere = top.at("sky");
      if (it->is_string())
        out_.sky = it->get<std::string>();
      else if (!it->is_null())
        errors_.add(out_.skyWhere, "expected a material name, got " + describeJson(*it));
    }
    auto objects = doc->find("objects");
    if (objects == doc->end() || !objects->is_array()) {
      errors_.add(top.at("objects"), "expected an array of objects" +
                                         (objects == doc->end() ? std::string() : ", got " + describeJson(*objects)));
      return;
    }
    Where list = top.at("objects");
    for (std::size_t i = 0; i < objects->size() && !errors_.full(); ++i)
      if (auto node = readObject((*objects)[i], list.at(i), 0, nullptr, 0)) out_.roots.push_back(std::move(node));
  }

 private:
  // -- objects ----------------------------------------------------------------------------
  std::unique_ptr<ObjectModel> readObject(const json& j, const Where& w, int scope, ObjectModel* parent, int depth) {
    if (!j.is_object()) {
      errors_.add(w, "expected an object, got " + describeJson(j));
      return nullptr;
    }
    if (depth >= kMaxObjectDepth) {
      errors_.add(w, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
      return nullptr;
    }
    // Instances are counted here as well as plain objects. Past the limit the count goes on
    // growing, so only object 200,001 adds the error and later ones are refused quietly.
    if (++out_.objectCount > kMaxObjects) {
      out_.tooLarge = true;
      if (out_.objectCount == kMaxObjects + 1)
        errors_.add(w, "the scene holds more than " + std::to_string(kMaxObjects) + " objects");
      return nullptr;
    }
    if (j.contains("prefab")) return readInstance(j, w, scope, parent, depth);
    checkKeys(j, w, {"name", "id", "tag", "active", "transform", "parts", "children"}, "an object");

    // From here on the node is kept whatever its keys hold: the scope's ids and the children's
    // parent pointers refer to it, and dropping it would leave them dangling. Moving the
    // unique_ptr into a list does not change the object's address.
    auto node = std::make_unique<ObjectModel>();
    node->where = w;
    node->parent = parent;
    if (auto it = j.find("name"); it == j.end())
      errors_.add(w, "an object needs a \"name\"");
    else
      readName(*it, w.at("name"), *node);
    readCommon(j, w, scope, *node);
    if (auto it = j.find("parts"); it != j.end()) {
      if (!it->is_array()) {
        errors_.add(w.at("parts"), "expected an array of parts, got " + describeJson(*it));
      } else {
        for (std::size_t i = 0; i < it->size() && !errors_.full(); ++i)
          if (auto part = readPart((*it)[i], w.at("parts").at(i), scope)) node->parts.push_back(std::move(*part));
      }
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) {
        errors_.add(w.at("children"), "expected an array of objects, got " + describeJson(*it));
      } else {
        for (std::size_t i = 0; i < it->size() && !errors_.full(); ++i)
          if (auto child = readObject((*it)[i], w.at("children").at(i), scope, node.get(), depth + 1))
            node->children.push_back(std::move(child));
      }
    }
    return node;
  }

  // id, tag, active and transform: what an object and a prefab instance both may set (an
  // override, all but the id: ids belong to the file that declares the object).
  enum class Ids { Declared, NotHere };
  // Writes only what is present and of the right type, so it can fill a new object or change one
  // that a prefab has filled: an instance with just a "tag" keeps the prefab's active flag and
  // transform. `scope` is that of the file holding `j`, which for an instance is not the prefab's.
  void readCommon(const json& j, const Where& w, int scope, ObjectModel& node, Ids ids = Ids::Declared) {
    if (auto it = j.find("id"); ids == Ids::Declared && it != j.end()) declareId(*it, w.at("id"), scope, node);
    if (auto it = j.find("tag"); it != j.end()) {
      if (it->is_string())
        node.tag = it->get<std::string>();
      else
        errors_.add(w.at("tag"), "expected a tag (a text), got " + describeJson(*it));
    }
    if (auto it = j.find("active"); it != j.end()) {
      if (it->is_boolean())
        node.active = it->get<bool>();
      else
        errors_.add(w.at("active"), "expected true or false, got " + describeJson(*it));
    }
    if (auto it = j.find("transform"); it != j.end()) readTransform(*it, w.at("transform"), node);
  }

  void readName(const json& v, const Where& w, ObjectModel& node) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
      errors_.add(w, "expected the object's name (a text that is not empty), got " + describeJson(v));
      return;
    }
    const auto& name = v.get_ref<const std::string&>();
    if (name.find('/') != std::string::npos) {
      errors_.add(w, "an object's name may not hold '/' (paths join names with it), got " + describeJson(v));
      return;
    }
    node.name = name;
  }

  void declareId(const json& v, const Where& w, int scope, ObjectModel& node) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
      errors_.add(w, "expected an id (a text that is not empty), got " + describeJson(v));
      return;
    }
    // Each prefab instance has a Scope of its own, so two instances of one prefab can both hold
    // the id "door" without a clash. On a repeat emplace keeps the first entry, whose pointer the
    // error then quotes.
    Scope& s = out_.scopes[std::size_t(scope)];
    auto [it, fresh] = s.ids.emplace(v.get<std::string>(), &node);
    if (fresh)
      s.idPointers[it->first] = w.pointer;
    else
      errors_.add(
          w, "the id '" + it->first + "' is declared twice in this file (first at " + s.idPointers[it->first] + ")");
  }

  void readTransform(const json& j, const Where& w, ObjectModel& node) {
    if (!j.is_object()) {
      errors_.add(
          w, "expected a transform: an object with \"position\", \"rotation\" and \"scale\", got " + describeJson(j));
      return;
    }
    checkKeys(j, w, {"position", "rotation", "scale"}, "a transform");
    // Each vector is replaced whole and an absent one is left alone: an instance giving only a
    // "position" of [10, 0, 0] keeps the prefab's rotation and scale.
    if (auto it = j.find("position"); it != j.end()) readVec3(*it, w.at("position"), node.position);
    if (auto it = j.find("rotation"); it != j.end()) readVec3(*it, w.at("rotation"), node.rotation);
    if (auto it = j.find("scale"); it != j.end()) readVec3(*it, w.at("scale"), node.scale);
  }

  void readVec3(const json& j, const Where& w, Vec3& out) {
    constexpr double kMax = std::numeric_limits<float>::max();
    bool ok = j.is_array() && j.size() == 3;
    // Range is checked on the double before it is narrowed, because converting a value beyond
    // float's range is undefined: 3e38 passes, 1e39 is refused. `ok` in the loop condition keeps
    // j[i] from being touched unless `j` is an array of three. `out` is written only after all
    // three pass.
    for (std::size_t i = 0; ok && i < 3; ++i)
      ok = j[i].is_number() && std::isfinite(j[i].get<double>()) && std::fabs(j[i].get<double>()) <= kMax;
    if (!ok) {
      errors_.add(w, std::string("expected ") + fieldKindName(FieldKind::Vec3) + " (finite), got " + describeJson(j));
      return;
    }
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  }

  // -- parts ------------------------------------------------------------------------------
  std::optional<PartModel> readPart(const json& j, const Where& w, int scope) {
    if (!j.is_object()) {
      errors_.add(w, "expected a part: an object with \"kind\" and its fields, got " + describeJson(j));
      return std::nullopt;
    }
    const KindInfo* kind = findKind(j, w);
    if (!kind) return std::nullopt;
    PartModel part;
    part.kind = kind;
    part.where = w;
    readFields(j, w, scope, part, {"kind"});
    return part;
  }

  // Parts and overrides both take their kind from the registry through here, which lets
  // applyOverride match a part by comparing pointers.
  const KindInfo* findKind(const json& j, const Where& w) {
    auto it = j.find("kind");
    if (it == j.end() || !it->is_string()) {
      errors_.add(w.at("kind"), "expected the part's kind (a registered part or script name)" +
                                    (it == j.end() ? std::string() : ", got " + describeJson(*it)));
      return nullptr;
    }
    const std::string& name = it->get_ref<const std::string&>();
    if (const KindInfo* k = registry_.find(name)) return k;
    std::vector<std::string> names;
    for (const auto& k : registry_.kinds()) names.push_back(k->name);
    errors_.add(w.at("kind"), "unknown part kind '" + name + "'" + suggestion(name, names));
    return nullptr;
  }

  // Every key but `skip`, "enabled" and comments names a field of the part's kind.
  void readFields(const json& j, const Where& w, int scope, PartModel& part, std::initializer_list<const char*> skip) {
    for (auto it = j.begin(); it != j.end() && !errors_.full(); ++it) {
      const std::string& key = it.key();
      if (isComment(key) || std::any_of(skip.begin(), skip.end(), [&](const char* s) { return key == s; })) continue;
      // Taken before the field lookup, as it is the part's own switch: a kind's field called
      // "enabled" could not be set from JSON, not even inside "fields".
      if (key == "enabled") {
        if (it->is_boolean())
          part.enabled = it->get<bool>();
        else
          errors_.add(w.at(key), "expected true or false, got " + describeJson(*it));
        continue;
      }
      const FieldInfo* field = part.kind->field(key);
      if (!field) {
        std::vector<std::string> names;
        for (const auto& f : part.kind->fields) names.push_back(f.name);
        errors_.add(w.at(key), part.kind->name + " has no field '" + key + "'" + suggestion(key, names));
        continue;
      }
      // The value stays a pointer into the parsed document, which the model owns, so the documents
      // must live as long as the parts are used. The scope is that of the file holding this JSON:
      // when an override in the scene says "#door", it means the scene's id and not the prefab's.
      part.set({field, &*it, w.at(key), scope});
    }
  }

  // -- prefabs ----------------------------------------------------------------------------
  std::unique_ptr<ObjectModel> readInstance(const json& j, const Where& w, int scope, ObjectModel* parent, int depth) {
    checkKeys(j, w, {"prefab", "name", "id", "tag", "active", "transform", "overrides"}, "a prefab instance");
    const json& ref = j["prefab"];
    if (!ref.is_string()) {
      errors_.add(w.at("prefab"), "expected a prefab file (a path in the content folder), got " + describeJson(ref));
      return nullptr;
    }
    // This reference is used across the recursion below; it stays valid because std::map does not
    // move its elements when nested prefabs add more.
    const Resolved& file = resolve(ref.get<std::string>());
    if (!file.path) {
      errors_.add(w.at("prefab"), file.error);
      return nullptr;
    }
    const std::string& rel = file.relative;
    // The scene is not on stack_, so it is compared separately. If s.json uses a.json, that uses
    // b.json, and that uses a.json again, the stack holds a.json and b.json and the message reads
    // s.json -> a.json -> b.json -> a.json. The same prefab used twice side by side is no cycle,
    // since each use is popped when it ends.
    if (std::find(stack_.begin(), stack_.end(), rel) != stack_.end() || rel == out_.scopes[0].file) {
      std::string chain;
      for (const auto& s : stack_) chain += s + " -> ";
      errors_.add(w.at("prefab"), "prefab cycle: " + out_.scopes[0].file + " -> " + chain + rel);
      return nullptr;
    }
    if (stack_.size() >= kMaxPrefabDepth) {
      errors_.add(w.at("prefab"), "prefabs nest deeper than " + std::to_string(kMaxPrefabDepth) + " levels");
      return nullptr;
    }
    const json* doc = document(rel, *file.path, w.at("prefab"));
    // The budget is charged for each instance, even when document() hands back a file parsed
    // earlier, because the values are walked again.
    if (!doc || !budget(rel, w)) return nullptr;

    int inner = int(out_.scopes.size());
    out_.scopes.push_back(Scope{rel, nullptr, {}, {}});
    // The nearest instance comes first: for a door placed at /children/1 of prefabs/bus.json,
    // itself placed at /objects/3 of scenes/a.json, this gives "prefabs/bus.json /children/1,
    // scenes/a.json /objects/3".
    auto via = std::make_shared<const std::string>(w.file + " " + w.pointer + (w.via ? ", " + *w.via : ""));
    stack_.push_back(rel);
    // With 10 objects so far, readObject made it 11 for the instance, this line takes it back to
    // 10, and the prefab's root makes it 11 again.
    --out_.objectCount;  // the instance and the prefab's root are one object
    // The whole prefab file is read as one object, with the instance's parent and depth but its
    // own scope and an empty pointer, so errors inside it name the prefab's file and place.
    auto node = readObject(*doc, Where{rel, "", via}, inner, parent, depth);
    stack_.pop_back();
    if (!node) return nullptr;
    out_.scopes[std::size_t(inner)].root = node.get();

    // The instance's keys go on after the prefab is read in full, with the instances nested in it
    // and their overrides, so the outermost file has the last word. Overrides follow in array
    // order, and a later one replaces an earlier.
    if (auto it = j.find("name"); it != j.end()) readName(*it, w.at("name"), *node);
    readCommon(j, w, scope, *node);
    if (auto it = j.find("overrides"); it != j.end()) {
      if (!it->is_array()) {
        errors_.add(w.at("overrides"), "expected an array of overrides, got " + describeJson(*it));
      } else {
        for (std::size_t i = 0; i < it->size() && !errors_.full(); ++i)
          applyOverride((*it)[i], w.at("overrides").at(i), scope, *node, rel);
      }
    }
    return node;
  }

  // One override: {"path": "Doors/Front", "kind": "AnimController", field: value...} sets
  // fields of the first part of that kind there (or {"path", "kind", "fields": {...}}, for
  // fields called "path" or "kind"); without "kind" it sets the object's tag, active flag
  // or transform.
  void applyOverride(const json& j, const Where& w, int scope, ObjectModel& root, const std::string& prefab) {
    if (!j.is_object()) {
      errors_.add(w, "expected an override: an object with \"path\" and what it changes, got " + describeJson(j));
      return;
    }
    // Without a "path", or with "" or ".", the override is for the prefab's root. Otherwise the
    // search starts at the root's children, so a path leaves out the root's own name;
    // "./Doors/Front" is looked up as "Doors/Front".
    ObjectModel* target = &root;
    if (auto it = j.find("path"); it != j.end()) {
      if (!it->is_string()) {
        errors_.add(w.at("path"),
                    "expected a path inside the prefab (a text; \"\" for its root), got " + describeJson(*it));
        return;
      }
      const std::string& path = it->get_ref<const std::string&>();
      if (!path.empty() && path != ".") {
        std::string why;
        target =
            findPath(root.children, path.rfind("./", 0) == 0 ? path.substr(2) : path, "prefab '" + prefab + "'", why);
        if (!target) {
          errors_.add(w.at("path"), why);
          return;
        }
      }
    }
    if (!j.contains("kind")) {
      checkKeys(j, w, {"path", "tag", "active", "transform"},
                "an object override (or give \"kind\" to set a part's fields)");
      readCommon(j, w, scope, *target, Ids::NotHere);
      return;
    }
    const KindInfo* kind = findKind(j, w);
    if (!kind) return;
    auto part =
        std::find_if(target->parts.begin(), target->parts.end(), [&](const PartModel& p) { return p.kind == kind; });
    // An override changes a part that is already there and never adds one, so a kind the object
    // lacks is an error.
    if (part == target->parts.end()) {
      errors_.add(w.at("kind"), "'" + (target == &root ? root.name : relativePath(root, *target)) + "' in prefab '" +
                                    prefab + "' has no " + kind->name + " part");
      return;
    }
    // Fields named like the override's own keys ("path", "kind") go in "fields".
    if (auto fields = j.find("fields"); fields != j.end()) {
      checkKeys(j, w, {"path", "kind", "fields"}, "a part override whose fields are in \"fields\"");
      if (!fields->is_object()) {
        errors_.add(w.at("fields"), "expected an object of field values, got " + describeJson(*fields));
        return;
      }
      readFields(*fields, w.at("fields"), scope, *part, {});
      return;
    }
    readFields(j, w, scope, *part, {"kind", "path"});
  }

  static std::string relativePath(const ObjectModel& root, const ObjectModel& n) {
    std::string path = n.name;
    // The walk stops below `root`, so Front under Doors gives "Doors/Front", the same form an
    // override's "path" takes.
    for (const ObjectModel* p = n.parent; p && p != &root; p = p->parent) path = p->name + "/" + path;
    return path;
  }

  // -- files ------------------------------------------------------------------------------
  struct Resolved {
    std::optional<fs::path> path;
    std::string relative;  // to the content folder
    std::string error;
  };
  // Prefab paths as written, resolved once per load: a prefab used a thousand times costs
  // one look at the file system.
  const Resolved& resolve(const std::string& written) {
    // A failed path is kept with its error too, so each instance that names it reports the same
    // reason at its own place.
    auto [it, fresh] = resolved_.try_emplace(written);
    if (fresh) {
      it->second.path = resolveContentPath(root_, written, it->second.error);
      if (it->second.path) it->second.relative = contentRelative(root_, *it->second.path);
    }
    return it->second;
  }

  // Each file is read and parsed once per load, however many instances use it. A file
  // that cannot be read is reported where it is named (`namedAt`: the prefab reference, or
  // the scene file itself); what is wrong inside it, in the file.
  const json* document(const std::string& rel, const fs::path& file, const Where& namedAt) {
    // The entry is made as null before the file is read and stays null if reading or parsing
    // fails. Later instances of that file then get null with no second error, and
    // SceneLoader::load sees from the scene's own null entry that there is nothing to build.
    auto [it, fresh] = out_.documents.try_emplace(rel);
    if (!fresh) return it->second.get();
    if (onDocument_) onDocument_(rel);
    std::string why;
    auto text = readContentFile(file, why);
    if (!text) {
      errors_.add(namedAt, namedAt.pointer.empty() ? why : "'" + rel + "' " + why);
      return nullptr;
    }
    // Stamped from the very bytes parsed below, not from another look at the file, so the stamp
    // still fits the model if the file changes meanwhile.
    out_.sources[rel] = SourceStamp{text->size(), contentHash(*text)};
    auto doc = std::make_unique<json>();
    if (!parseContentJson(*text, *doc, why, &valuesIn_[rel])) {
      errors_.addPlaced(rel, why);
      return nullptr;
    }
    it->second = std::move(doc);
    return it->second.get();
  }

  // Counts one more use of the file `rel` against kMaxSceneValues.
  bool budget(const std::string& rel, const Where& w) {
    // A prefab of 10,000 values used 200 times comes to 2,000,000 by itself, so with the scene's
    // own values added first, the 200th use is refused. The error is added once, and not at all if
    // the object limit has already set tooLarge.
    out_.valueCount += valuesIn_[rel];
    if (out_.valueCount <= kMaxSceneValues) return true;
    if (!out_.tooLarge)
      errors_.add(w, "with its prefab instances the scene holds more than " + std::to_string(kMaxSceneValues) +
                         " values");
    out_.tooLarge = true;
    return false;
  }

  void checkKeys(const json& j, const Where& w, std::initializer_list<const char*> allowed, const char* what) {
    std::vector<std::string> names(allowed.begin(), allowed.end());
    for (auto it = j.begin(); it != j.end() && !errors_.full(); ++it) {
      const std::string& key = it.key();
      if (isComment(key) || std::find(names.begin(), names.end(), key) != names.end()) continue;
      errors_.add(w.at(key), std::string("unknown key '") + key + "' in " + what + suggestion(key, names));
    }
  }

  const Registry& registry_;
  fs::path root_;
  SceneModel& out_;
  Errors& errors_;
  // Refers to the caller's function, which may be empty and must outlive the Reader; the temporary
  // in readScene ends within that call.
  const std::function<void(const std::string&)>& onDocument_;
  std::vector<std::string> stack_;  // prefab files being read, outermost first
  std::map<std::string, Resolved> resolved_;
  std::map<std::string, std::size_t> valuesIn_;  // JSON values in each file read
};

}  // namespace

// Nothing is returned, so the caller judges the outcome from `errors`, out.tooLarge and whether
// the scene's document is null. `out` should come in fresh, as scopes and counts are added to what
// it holds.
void readScene(const Registry& registry, const fs::path& root, const fs::path& file, SceneModel& out, Errors& errors,
               const std::function<void(const std::string&)>& onDocument) {
  Reader(registry, root, out, errors, onDocument).readSceneFile(file);
}

}  // namespace terminus::scene
