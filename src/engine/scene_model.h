#pragma once
// The scene loader's own model of a scene file: what the JSON says, with every prefab
// instance expanded and its overrides applied, before any SceneObject exists. The reader
// (scene_reader.cpp) fills it; the builder (scene_builder.cpp) turns it into a Scene.
// Internal to the loader.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene_cache.h"
#include "platform/math.h"

namespace terminus {

struct KindInfo;
struct FieldInfo;
class Registry;
class SceneObject;
class Part;
class Scene;
class Engine;

namespace scene {

/// Where something was written: a content file, the JSON pointer in it, and the prefab
/// instances it came through (shared by everything read for one instance).
struct Where {
  std::string file;  // relative to the content folder
  std::string pointer;
  std::shared_ptr<const std::string> via;  // "scenes/a.json /objects/3", outermost last

  Where at(const std::string& key) const;
  Where at(std::size_t index) const;
};

/// One field value as written: in the part, or in an override that replaced it.
struct FieldValue {
  const FieldInfo* field = nullptr;
  const nlohmann::json* value = nullptr;  // inside a document the SceneModel holds
  Where where;
  int scope = 0;  // the file scope it was written in, for references
};

struct PartModel {
  const KindInfo* kind = nullptr;
  Where where;
  bool enabled = true;
  std::vector<FieldValue> fields;  // each field at most once; an override replaces in place

  void set(FieldValue v);
};

struct ObjectModel {
  std::string name;
  std::string tag;
  bool active = true;
  Vec3 position{};
  Vec3 rotation{};  // Euler degrees
  Vec3 scale{1, 1, 1};
  Where where;
  std::vector<PartModel> parts;
  std::vector<std::unique_ptr<ObjectModel>> children;
  ObjectModel* parent = nullptr;
  SceneObject* built = nullptr;  // set by the builder
  uint32_t index = 0;            // in scene order, set by the builder
};

/// The ids and the root of one file as it is used: the scene file, or one prefab instance.
/// References written in a file resolve in its scope: "#id" among its ids, "./path" from
/// its root (the instance's root object; the scene's roots for the scene file).
struct Scope {
  std::string file;
  ObjectModel* root = nullptr;  // null for the scene file
  std::map<std::string, ObjectModel*, std::less<>> ids;
  std::map<std::string, std::string, std::less<>> idPointers;  // where each id was declared
};

struct SceneModel {
  std::string name;
  std::string sky;  // material name; empty: the default sky
  Where skyWhere;
  std::vector<std::unique_ptr<ObjectModel>> roots;
  std::deque<Scope> scopes;                                          // index 0: the scene file
  std::map<std::string, std::unique_ptr<nlohmann::json>> documents;  // by content path
  std::size_t objectCount = 0;
  std::size_t valueCount = 0;  // JSON values read, each prefab's counted once per instance
  bool tooLarge = false;  // the reader stopped at one of its limits; nothing is built then
  std::map<std::string, SourceStamp> sources;  // every file read, by content path, as it was read
};

/// Every error of one load, in the order found; a repeat of the same place and message
/// (a faulty prefab used six times) is kept once. Past kMostErrors the list is full: the
/// reader and builder stop there, so a file of a million mistakes costs no more to refuse
/// than one of a few hundred.
class Errors {
 public:
  static constexpr std::size_t kMostErrors = 500;

  void add(const Where& where, const std::string& what);
  /// An error whose text already starts with its pointer (parseContentJson's).
  void addPlaced(const std::string& file, const std::string& placed);
  bool empty() const { return lines_.empty(); }
  bool full() const { return lines_.size() >= kMostErrors; }
  std::size_t size() const { return lines_.size(); }
  const std::vector<std::string>& lines() const { return lines_; }
  /// All of them in one message, headed by the scene file when there are several.
  std::string message(const std::string& sceneFile) const;

 private:
  std::vector<std::string> lines_;
  std::set<std::pair<std::string, std::string>> seen_;  // (file and pointer, what)
};

/// The object at `path` (names joined by '/') among `level` and below; null and `error`
/// when there is none or more than one (say which by id then). `base` names the level in
/// messages ("the scene", "prefabs/bus.json").
ObjectModel* findPath(const std::vector<std::unique_ptr<ObjectModel>>& level, std::string_view path,
                      const std::string& base, std::string& error);

/// The closest of `names` to `wrong` when it is a likely typo: " (did you mean 'x'?)" or "".
std::string suggestion(const std::string& wrong, const std::vector<std::string>& names);

/// Reads the scene in `file` (already resolved inside `root`) and every prefab it
/// instances into `out`. `onDocument` (if set) hears each file's content-relative path as
/// it is first read, the scene's own first.
void readScene(const Registry& registry, const std::filesystem::path& root, const std::filesystem::path& file,
               SceneModel& out, Errors& errors,
               const std::function<void(const std::string& file)>& onDocument = {});

struct ImageRecord;

/// Builds the Scene that `model` describes: objects, parts, field values and references,
/// then each kind's own check. No hook runs. Null when `errors` is not empty at the end.
/// With `record`, the scene's image (scene_image.h) is written down as it is built.
std::unique_ptr<Scene> buildScene(Engine& engine, const std::filesystem::path& root, SceneModel& model, int buildIndex,
                                  Errors& errors, ImageRecord* record = nullptr);

/// What a built part's kind says is wrong with it: its fields' value rules and its own
/// check (a button's binding); nothing when it is fine.
std::optional<std::string> partProblem(const KindInfo& kind, const Part& part);

}  // namespace scene
}  // namespace terminus
