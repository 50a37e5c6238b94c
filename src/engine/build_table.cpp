/*
 * Reads the ordered list of scenes that makes up one flow's build and turns the engine's load
 * requests into scenes from it. BuildTable::load checks the whole file, gathers every problem and
 * returns a table only when there are none. The function from makeSceneSource then picks an entry
 * by index, name or alias, and loadBuildScene hands that entry's file to the SceneLoader. A
 * scene's index is its place in the file, so reordering the list changes what an index request
 * loads.
 */
#include "engine/build_table.h"

#include <algorithm>

#include "engine/scene_json.h"
#include "engine/scene_loader.h"
#include "engine/scene_paths.h"

namespace terminus {

using nlohmann::json;

namespace {

bool isComment(const std::string& key) { return key.rfind("//", 0) == 0; }

}  // namespace

// The flow "bus" reads builds/bus.json. The path is held to the content folder before anything is
// read from it.
std::optional<BuildTable> BuildTable::loadFlow(const std::filesystem::path& contentRoot, const std::string& flow,
                                               std::string& error) {
  const std::string name = "builds/" + flow + ".json";
  if (!fixedContentFile(contentRoot, name, error)) return std::nullopt;
  return load(contentRoot / name, error);
}

std::optional<BuildTable> BuildTable::load(const std::filesystem::path& file, std::string& error) {
  json doc;
  if (!readContentJson(file, doc, error)) return std::nullopt;
  // Problems are gathered rather than returned at the first, so parsing goes on with half-filled
  // entries; the check at the end keeps such a table from getting out.
  std::vector<std::string> problems;
  auto fail = [&](const std::string& pointer, const std::string& what) { problems.push_back(printedPointer(pointer) + ": " + what); };

  BuildTable table;
  if (!doc.is_object()) {
    fail("", "expected a build: an object with \"flow\" and \"scenes\"");
  } else {
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "flow" && it.key() != "scenes" && !isComment(it.key()))
        fail(pointerKey("", it.key()), "unknown key '" + it.key() + "' in a build");
    if (auto f = doc.find("flow"); f != doc.end() && f->is_string() && !f->get_ref<const std::string&>().empty())
      table.flow_ = f->get<std::string>();
    else
      fail("/flow", "expected the flow's name (a text, \"bus\" or \"jeep\")");
    auto scenes = doc.find("scenes");
    // A list that is empty or too long is refused as a whole, with one problem and no look at its
    // entries.
    if (scenes == doc.end() || !scenes->is_array() || scenes->empty()) {
      fail("/scenes", "expected an array of at least one scene");
    } else if (scenes->size() > kMaxBuildEntries) {
      fail("/scenes", "lists " + std::to_string(scenes->size()) + " scenes; a build lists at most " +
                          std::to_string(kMaxBuildEntries));
    } else {
      std::vector<std::string> names;  // every name and alias, which must differ
      // Names and aliases share one list, so an alias may not repeat any scene's name, its own
      // included. This is what lets named() return its first match without doubt.
      auto claim = [&](const std::string& name, const std::string& pointer) {
        if (std::find(names.begin(), names.end(), name) != names.end())
          fail(pointer, "the name '" + name + "' is given to two scenes of this build");
        names.push_back(name);
      };
      for (std::size_t i = 0; i < scenes->size(); ++i) {
        const json& s = (*scenes)[i];
        std::string at = pointerIndex("/scenes", i);
        if (!s.is_object()) {
          fail(at, "expected a scene entry: {\"name\", \"file\", \"aliases\"}, got " + describeJson(s));
          // Skipping an entry leaves entries_ shorter than the file's list, but the problem just
          // logged means that table is never returned.
          continue;
        }
        Entry e;
        // In a table that is returned, this equals the entry's position in entries_, which at()
        // relies on.
        e.index = int(i);
        for (auto it = s.begin(); it != s.end(); ++it)
          if (it.key() != "name" && it.key() != "file" && it.key() != "aliases" && !isComment(it.key()))
            fail(pointerKey(at, it.key()), "unknown key '" + it.key() + "' in a scene entry");
        if (auto n = s.find("name"); n != s.end() && n->is_string() && !n->get_ref<const std::string&>().empty()) {
          e.name = n->get<std::string>();
          claim(e.name, at + "/name");
        } else {
          fail(at + "/name", "expected the scene's name (a text that is not empty)");
        }
        if (auto a = s.find("aliases"); a != s.end()) {
          if (!a->is_array())
            fail(at + "/aliases", "expected an array of names");
          else
            for (std::size_t k = 0; k < a->size(); ++k) {
              const json& alias = (*a)[k];
              std::string ap = pointerIndex(at + "/aliases", k);
              if (!alias.is_string() || alias.get_ref<const std::string&>().empty()) {
                fail(ap, "expected a name (a text that is not empty), got " + describeJson(alias));
                continue;
              }
              e.aliases.push_back(alias.get<std::string>());
              claim(e.aliases.back(), ap);
            }
        }
        auto f = s.find("file");
        if (f == s.end() || !f->is_string() || f->get_ref<const std::string&>().empty()) {
          fail(at + "/file", "expected the scene file (a path in the content folder)");
        } else {
          // The loader checks the file for real (links included) when it loads it; what
          // leaves the folder on its face is refused here already.
          std::filesystem::path p{f->get<std::string>()};
          // Any ".." component is refused, even in "scenes/../a.json", which would stay inside the
          // folder.
          bool climbs = std::any_of(p.begin(), p.end(), [](const auto& part) { return part == ".."; });
          if (p.is_absolute() || climbs)
            fail(at + "/file", "expected a path inside the content folder, got " + describeJson(*f));
          e.file = p;
          // Kept so that loadBuildScene can say which line of the build named a scene file that
          // does not exist.
          e.namedAt = file.string() + ": " + at + "/file";
        }
        table.entries_.push_back(std::move(e));
      }
    }
  }
  if (!problems.empty()) {
    error = file.string() + ": " + problems[0];
    for (std::size_t i = 1; i < problems.size(); ++i) error += "\n" + file.string() + ": " + problems[i];
    return std::nullopt;
  }
  return table;
}

// The sign is tested before the cast to size_t, which would turn -1 into a huge index. The pointer
// leads into entries_, so it is good only as long as the table is.
const BuildTable::Entry* BuildTable::at(int index) const {
  if (index < 0 || index >= int(entries_.size())) return nullptr;
  return &entries_[std::size_t(index)];
}

// The match is exact, upper and lower case included. Null when neither a name nor an alias fits.
const BuildTable::Entry* BuildTable::named(std::string_view name) const {
  for (const auto& e : entries_) {
    if (e.name == name) return &e;
    if (std::find(e.aliases.begin(), e.aliases.end(), name) != e.aliases.end()) return &e;
  }
  return nullptr;
}

std::unique_ptr<Scene> loadBuildScene(const SceneLoader& loader, const BuildTable::Entry& entry, std::string& error) {
  std::string why;
  // When the path does not resolve, `why` is dropped and loader.load below is left to report it.
  // Only a path that resolves to nothing is answered here, because the build entry that named it
  // makes the clearer message.
  auto resolved = resolveContentPath(loader.contentRoot(), entry.file.string(), why);
  std::error_code ec;
  if (resolved && !std::filesystem::exists(*resolved, ec)) {
    error = entry.namedAt + ": '" + entry.file.generic_string() + "' does not exist";
    return nullptr;
  }
  return loader.load(entry.file, entry.index, error);
}

// The returned function holds references to `loader` and `build`, so both must outlive it and stay
// where they are.
Engine::SceneSource makeSceneSource(const SceneLoader& loader, const BuildTable& build) {
  return [&loader, &build](Engine&, const LoadRequest& request, const Scene* current,
                           std::string& error) -> std::unique_ptr<Scene> {
    std::string flow = "the " + build.flow() + " build";
    // Fills `error` and returns null for the caller to pass on. With five scenes, a request for
    // index 7 says "it has 0 to 4".
    auto noIndex = [&](int index) {
      error = flow + " has no scene at index " + std::to_string(index) + " (it has 0 to " +
              std::to_string(int(build.entries().size()) - 1) + ")";
      return nullptr;
    };
    const BuildTable::Entry* entry = nullptr;
    // Each case either sets `entry` to a real entry or returns, and the dereference after the
    // switch depends on that. A new case has to do the same.
    switch (request.kind) {
      case LoadRequest::Kind::Index:
        entry = build.at(request.index);
        if (!entry) return noIndex(request.index);
        break;
      case LoadRequest::Kind::Name:
        entry = build.named(request.name);
        if (!entry) {
          std::string names;
          for (const auto& e : build.entries()) {
            names += (names.empty() ? "" : ", ") + e.name;
            for (const auto& a : e.aliases) names += ", " + a;
          }
          error = flow + " has no scene named '" + request.name + "' (it has " + names + ")";
          return nullptr;
        }
        break;
      case LoadRequest::Kind::Reload: {
        // The running scene again: by its build index, or from its file when it came from
        // outside the build (a fixture, the demo).
        int index = current ? current->buildIndex() : request.index;
        if (index >= 0) {
          entry = build.at(index);
          if (!entry) return noIndex(index);
        } else if (current && !current->sourcePath().empty()) {
          // Loaded with -1 again, since a scene from outside the build has no place in its list.
          return loader.load(current->sourcePath(), -1, error);
        } else {
          error = "the running scene was built in code and cannot be reloaded";
          return nullptr;
        }
        break;
      }
      case LoadRequest::Kind::Flow:
        error = flow + " cannot switch to the " + request.name + " flow: only the game's flow scenes can";
        return nullptr;
    }
    return loadBuildScene(loader, *entry, error);
  };
}

}  // namespace terminus
