// The shipped content, broken on purpose: every scene of both builds (and the scenes outside
// them) is copied into a content folder of the test's own and loaded with one fault at a
// time. Each load is refused with a message naming the file and the JSON pointer, or the
// scene loads, runs, and reports each fault once; nothing crashes or hangs. The same holds
// for the build files and the asset manifest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/build_table.h"
#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"
#include "platform/registry.h"

#include "temp_folder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace terminus::test {
namespace {

// Two table-driven tests share one pattern: write a broken file into a private copy of the
// content, load it, look for an expected place and phrase in the error text, then put the saved
// bytes back. In the scene test, a list gathered from the build tables and the scenes folder is
// crossed with a table of mutations, each turning the parsed scene into broken text or declining
// it. A fresh engine and loader serve each pair, so no state passes from one load to the next
// except through the folder. That folder is shared by the rows of a test, so the restore at the
// end of a row keeps the next one meaningful.
const fs::path kContent = TERMINUS_SOURCE_CONTENT;

// Binary mode keeps the bytes as they are, so a file can be put back exactly as it was. A file
// that does not open gives an empty string, which json::parse then rejects by throwing.
std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The temporary stream closes at the end of the statement, so the text is on file before a loader
// opens it. Truncating matters when the new text is shorter than the old, as after the 100 MB row.
void spit(const fs::path& f, const std::string& text) { std::ofstream(f, std::ios::binary | std::ios::trunc) << text; }

// Replaces the first match and leaves the text alone when there is none. One match is enough, as a
// row puts a single marker into its document.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  if (auto at = s.find(from); at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

/// The shipped content's text files (no audio: headless loads never open it), copied.
struct ContentCopy {
  // Declared before `root`, which is built from it: members are initialised in declaration order.
  TempFolder dir{"terminus-mutations"};
  fs::path root = dir.path / "content";

  ContentCopy() {
    // copy_file makes no folders, so the root has to exist first.
    fs::create_directories(root);
    fs::copy_file(kContent / "assets.json", root / "assets.json");
    // A content subfolder that scenes come to load from has to be added to this list, or its files
    // will be absent from the copy.
    for (const char* sub : {"builds", "scenes", "prefabs", "config"})
      fs::copy(kContent / sub, root / sub, fs::copy_options::recursive);
  }
};

/// A scene of the shipped content, as the game names it.
struct SceneFile {
  std::string label;  // "bus 0 'BusMenu'" or "(no build) scenes/demo.json"
  std::string file;   // relative to the content folder
  // Decides how the scene is loaded: through loadBuildScene when set, by its path alone when
  // nullopt.
  std::optional<BuildTable::Entry> entry;
};

// Takes the entries of both builds, then sweeps the scenes folder for files no build lists. A file
// listed by two entries appears twice, once per entry, since duplicates are looked for only in the
// sweep.
std::vector<SceneFile> shippedScenes() {
  std::vector<SceneFile> out;
  for (const char* flow : {"bus", "jeep"}) {
    std::string error;
    auto build = BuildTable::load(kContent / "builds" / (std::string(flow) + ".json"), error);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has one
    // to return. A build that fails to load is reported and the other is still read.
    EXPECT_TRUE(build) << error;
    if (!build) continue;
    for (const auto& e : build->entries())
      out.push_back(
          {std::string(flow) + " " + std::to_string(e.index) + " '" + e.name + "'", e.file.generic_string(), e});
  }
  for (const auto& e : fs::directory_iterator(kContent / "scenes")) {
    // Spelled with a forward slash to compare equal to the generic_string form stored for build
    // entries.
    std::string file = "scenes/" + e.path().filename().string();
    if (std::none_of(out.begin(), out.end(), [&](const SceneFile& s) { return s.file == file; }))
      out.push_back({"(no build) " + file, file, std::nullopt});
  }
  return out;
}

// -- where to break a scene -----------------------------------------------------------------

/// The first part of an object written in the scene itself (not a prefab instance), depth
/// first, with its pointer; null when the scene has none.
json* firstPart(json& objects, const std::string& at, std::string& pointer) {
  // The index becomes a step of the pointer: the first child of the third object, if it has parts,
  // gives "/objects/2/children/0/parts/0". `pointer` is written just when something is found.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    json& o = objects[i];
    std::string here = at + "/" + std::to_string(i);
    // An instance is passed over whole, including children written under it.
    if (o.contains("prefab")) continue;
    if (o.contains("parts") && !o["parts"].empty()) {
      pointer = here + "/parts/0";
      // Points into the caller's document, so a write through it shows up in that document's dump.
      return &o["parts"][0];
    }
    if (o.contains("children"))
      if (json* p = firstPart(o["children"], here + "/children", pointer)) return p;
  }
  return nullptr;
}

/// The first object reference a part of the scene sets, as the registry types its fields.
json* firstObjectReference(json& objects, const std::string& at, const Registry& registry, std::string& pointer) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    json& o = objects[i];
    std::string here = at + "/" + std::to_string(i);
    if (o.contains("prefab")) continue;
    if (o.contains("parts"))
      for (std::size_t k = 0; k < o["parts"].size(); ++k) {
        json& part = o["parts"][k];
        // A part without a kind, or of a kind the registry does not know, has no field types to
        // consult and is skipped.
        const KindInfo* kind = part.contains("kind") ? registry.find(part["kind"].get<std::string>()) : nullptr;
        if (!kind) continue;
        // nlohmann keeps object keys sorted by default, so the first reference within a part is
        // the first by name, not by place in the file. `value` refers into the part itself, which
        // is why its address may be returned after the loop.
        for (auto& [key, value] : part.items())
          if (const FieldInfo* f = kind->field(key); f && f->type.kind == FieldKind::Object && value.is_string()) {
            pointer = here + "/parts/" + std::to_string(k) + "/" + key;
            return &value;
          }
      }
    if (o.contains("children"))
      if (json* r = firstObjectReference(o["children"], here + "/children", registry, pointer)) return r;
  }
  return nullptr;
}

/// The first prefab a scene instances, or "".
std::string firstPrefab(const json& objects) {
  // An object's own prefab comes before those of its children, and siblings go in order. Prefab
  // files are not opened, so a prefab named just inside another one is not found.
  for (const auto& o : objects) {
    if (o.contains("prefab")) return o["prefab"].get<std::string>();
    if (o.contains("children"))
      if (auto p = firstPrefab(o["children"]); !p.empty()) return p;
  }
  return "";
}

// -- the mutations ----------------------------------------------------------------------------

/// One broken copy of a file of the content folder, and what the load must say.
struct Broken {
  // Rows fill these members with designated initialisers, which must follow the declaration order;
  // moving a member breaks rows that name it.
  std::string file{};     // the file written and named (relative to the content folder); "": the scene's
  std::string text{};     // its new text, unless `bytes`: a file of that size (sparse)
  // Zero means `text` is written; any other value makes the test ignore `text`.
  std::uintmax_t bytes = 0;
  std::string pointer{};  // the pointer the error names ("" for the whole file)
  std::string phrase{};   // what it says
  // When set, the pointer and phrase are not compared; the log is counted instead.
  bool loads = false;     // the scene loads and runs, its faults reported once each
};

// `make` receives the document by value, so a row may change it freely and the next row still
// starts from the original.
struct Mutation {
  const char* what;
  /// The broken copy of `scene` (its text parsed as `doc`), or nullopt where it does not apply.
  std::function<std::optional<Broken>(const SceneFile& scene, json doc, const Registry& registry)> make;
};

// A placeholder put into the JSON, replaced in the dumped text by what JSON cannot write.
const std::string kMark = "\"@MARK@\"";

// Adds the object at the end, which leaves the indexes of the existing objects as they were.
// Changes `doc` in place and returns its full text.
std::string withObject(json& doc, json object, std::string& pointer) {
  // The size before the push is the new object's index: with 5 objects present the pointer is
  // "/objects/5".
  pointer = "/objects/" + std::to_string(doc["objects"].size());
  doc["objects"].push_back(std::move(object));
  return doc.dump(2);
}

// Built from the inside out: a depth of 3 gives "Level 2" holding "Level 1" holding "Level 0".
json nested(int depth) {
  json o = {{"name", "Level 0"}};
  // json::array makes the one-element list explicit; with plain braces some compilers take it as a
  // copy of `o`.
  for (int i = 1; i < depth; ++i) o = {{"name", "Level " + std::to_string(i)}, {"children", json::array({o})}};
  return o;
}

const Mutation kMutations[] = {
    {"an unknown field in a part",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       std::string at;
       json* part = firstPart(doc["objects"], "/objects", at);
       // A scene made up of prefab instances, or of objects without parts, has no place for this
       // fault.
       if (!part) return std::nullopt;
       (*part)["noSuchField"] = 1;
       return Broken{.text = doc.dump(2), .pointer = at + "/noSuchField", .phrase = "has no field 'noSuchField'"};
     }},
    {"an unknown key in an object",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       doc["objects"][0]["colour"] = "red";
       return Broken{.text = doc.dump(2), .pointer = "/objects/0/colour", .phrase = "unknown key 'colour'"};
     }},
    {"a name of the wrong type",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       doc["objects"][0]["name"] = 5;
       return Broken{.text = doc.dump(2), .pointer = "/objects/0/name", .phrase = "expected the object's name"};
     }},
    {"a position of the wrong type",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       // The non-const operator[] creates missing members, so this also works on an object with no
       // transform.
       doc["objects"][0]["transform"]["position"] = "up";
       return Broken{.text = doc.dump(2), .pointer = "/objects/0/transform/position", .phrase = "got \"up\""};
     }},
    {"a NaN coordinate",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       // nlohmann would dump a NaN as null. The marker is dumped as a quoted string and then
       // swapped, quotes and all, giving the bare word NaN as the first element.
       doc["objects"][0]["transform"]["position"] = {"@MARK@", 0, 0};
       return Broken{.text = replaced(doc.dump(2), kMark, "NaN"),
                     .pointer = "/objects/0/transform/position/0",
                     .phrase = "not valid JSON: line"};
     }},
    {"a coordinate too large for a double",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       // The largest double is about 1.8e308, so 1e309 cannot be held as a number here and goes in
       // as text.
       doc["objects"][0]["transform"]["position"] = {"@MARK@", 0, 0};
       return Broken{.text = replaced(doc.dump(2), kMark, "1e309"),
                     .pointer = "/objects/0/transform/position/0",
                     .phrase = "the number 1e309 is too large"};
     }},
    {"a coordinate too large for a float",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       // Fits a double, so no marker is needed, but lies far above the largest float, about
       // 3.4e38. The pointer names the whole position, not the element.
       doc["objects"][0]["transform"]["position"] = {1e300, 0, 0};
       return Broken{.text = doc.dump(2), .pointer = "/objects/0/transform/position", .phrase = "(finite)"};
     }},
    {"a sky material that is not in the manifest",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       doc["sky"] = "NoSuchSky";
       return Broken{.text = doc.dump(2), .pointer = "/sky", .phrase = "no material named 'NoSuchSky'"};
     }},
    {"a prefab that is not there",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       std::string at;
       std::string text = withObject(doc, {{"prefab", "prefabs/none.json"}}, at);
       return Broken{.text = text, .pointer = at + "/prefab", .phrase = "'prefabs/none.json' does not exist"};
     }},
    {"a reference to an object that is not there",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       std::string at;
       // The braces after "parts" stand for an array, an object in it, and that object's key and
       // value pairs, hence "/parts/0/target" below.
       std::string text = withObject(
           doc, {{"name", "Stray"}, {"parts", {{{"kind", "UiButton"}, {"target", "No/Such/Object"}}}}}, at);
       return Broken{.text = text, .pointer = at + "/parts/0/target", .phrase = "dangling reference"};
     }},
    {"an empty prefab path",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       std::string at;
       std::string text = withObject(doc, {{"prefab", ""}}, at);
       return Broken{.text = text, .pointer = at + "/prefab", .phrase = "got an empty text"};
     }},
    {"an empty reference",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       std::string at;
       std::string text =
           withObject(doc, {{"name", "Stray"}, {"parts", {{{"kind", "UiButton"}, {"target", ""}}}}}, at);
       return Broken{.text = text, .pointer = at + "/parts/0/target", .phrase = "an empty text names nothing"};
     }},
    {"a prefab path that climbs out of the content folder",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       std::string at;
       // The phrase is about leaving the folder, so a message that the file does not exist would
       // not satisfy this row.
       std::string text = withObject(doc, {{"prefab", "../../../../etc/passwd"}}, at);
       return Broken{.text = text, .pointer = at + "/prefab", .phrase = "leaves the content folder"};
     }},
    {"an absolute prefab path outside the content folder",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       std::string at;
       // Joining an absolute path to a folder with std::filesystem drops the folder, so this path
       // escapes without any "..".
       std::string text = withObject(doc, {{"prefab", "/etc/passwd"}}, at);
       return Broken{.text = text, .pointer = at + "/prefab", .phrase = "is outside the content folder"};
     }},
    {"objects nested 100 deep",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       std::string at;
       std::string text = withObject(doc, nested(100), at);
       // 100 levels pass the limit of 64. The pointer is just the start of the one reported, and a
       // longer pointer still matches because the test searches for a substring.
       return Broken{.text = text, .pointer = at + "/children/0", .phrase = "objects nest deeper than 64 levels"};
     }},
    {"values nested 100,000 deep",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       doc["objects"][0]["transform"]["position"] = "@MARK@";
       // Made as text because dumping a json value this deep would recurse once per level. The
       // expected pointer gives just the first three steps down.
       std::string deep = std::string(100000, '[') + std::string(100000, ']');
       return Broken{.text = replaced(doc.dump(2), kMark, deep),
                     .pointer = "/objects/0/transform/position/0/0/0",
                     .phrase = "values nest deeper than 512 levels"};
     }},
    {"a file of 100 MB",
     [](const SceneFile&, json, const Registry&) -> std::optional<Broken> {
       // 100 << 20 is 104857600, the number in the phrase; change both together.
       return Broken{.bytes = 100u << 20, .pointer = "", .phrase = "is too large (104857600 bytes"};
     }},
    {"a name that is not UTF-8",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       doc["objects"][0]["name"] = "@MARK@";
       // The bytes ff and fe occur nowhere in valid UTF-8, and dump() throws on such a string by
       // default, so they are put in after the dump.
       return Broken{.text = replaced(doc.dump(2), kMark, "\"Bus\xff\xfe\""),
                     .pointer = "/objects/0/name",
                     .phrase = "ill-formed UTF-8"};
     }},
    {"a key written twice",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       // A json object cannot hold a key twice, so the marker stands in as a key and turns into a
       // second "name". The pointer names the object holding both.
       doc["objects"][0]["@MARK@"] = "Again";
       return Broken{.text = replaced(doc.dump(2), kMark, "\"name\""),
                     .pointer = "/objects/0",
                     .phrase = "the key \"name\" appears twice"};
     }},
    {"a file cut in half",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       std::string text = doc.dump(2);
       // The cut loses the closing brace, so the text is invalid wherever the middle falls.
       return Broken{.text = text.substr(0, text.size() / 2), .pointer = "", .phrase = "not valid JSON: line"};
     }},
    {"a coordinate too large for a double, in a prefab the scene uses",
     [](const SceneFile&, json doc, const Registry&) -> std::optional<Broken> {
       std::string prefab = firstPrefab(doc["objects"]);
       if (prefab.empty()) return std::nullopt;
       json p = json::parse(slurp(kContent / prefab));
       // A prefab file is itself one object, so its pointer starts at "/transform" with no
       // "/objects" before it.
       p["transform"]["position"] = {0, "@MARK@", 0};
       // Naming the prefab here makes the test write, expect in the error, and restore that file
       // instead of the scene.
       return Broken{.file = prefab,
                     .text = replaced(p.dump(2), kMark, "-1e400"),
                     .pointer = "/transform/position/1",
                     .phrase = "the number -1e400 is too large"};
     }},
    // Not every fault keeps a scene from loading: a reference left empty is the script's to
    // meet, as a content fault each time it follows it, logged once.
    {"an object reference emptied",
     [](const SceneFile&, json doc, const Registry& registry) -> std::optional<Broken> {
       std::string at;
       json* ref = firstObjectReference(doc["objects"], "/objects", registry, at);
       if (!ref) return std::nullopt;
       *ref = nullptr;
       return Broken{.text = doc.dump(2), .loads = true};
     }},
};

// One engine with its assets and loader. The loader is built from the host's engine, so `host` has
// to be declared first and is destroyed last.
struct Game {
  Host host{HostOptions{.registerGame = registerGame}};
  SceneLoader loader;

  explicit Game(const fs::path& root) : loader(host.engine(), root) {
    host.log().setQuiet(true);
    // Loaded before any scene, as scenes name materials that are looked up in the manifest.
    auto error = host.engine().assets().loadManifest(root / "assets.json");
    // gtest evaluates the streamed part on failure alone, so an empty `error` is not dereferenced.
    EXPECT_FALSE(error) << *error;
  }
};

TEST(ContentMutations, EveryShippedSceneRefusesEachFaultByFileAndPointerOrReportsItOnce) {
  ContentCopy copy;
  std::vector<SceneFile> scenes = shippedScenes();
  // With an empty list the loop below would pass without having checked anything.
  ASSERT_FALSE(scenes.empty());
  for (const SceneFile& scene : scenes) {
    // Parsed once from the shipped folder, not from the copy, and handed to each mutation by
    // value.
    const json original = json::parse(slurp(kContent / scene.file));
    {
      // The copy as shipped loads: what fails below fails for its mutation.
      Game game(copy.root);
      std::string error;
      auto loaded = scene.entry ? loadBuildScene(game.loader, *scene.entry, error)
                                : game.loader.load(scene.file, -1, error);
      ASSERT_TRUE(loaded) << scene.label << ": " << error;
    }
    for (const Mutation& m : kMutations) {
      SCOPED_TRACE(scene.label + ": " + m.what);
      Game game(copy.root);
      auto broken = m.make(scene, original, game.host.registry());
      // Comes before the first write, so there is nothing to restore.
      if (!broken) continue;
      std::string file = broken->file.empty() ? scene.file : broken->file;
      const std::string before = slurp(copy.root / file);
      if (broken->bytes) {
        // Emptied first so that the grown file is zeros throughout, not the scene's text followed
        // by zeros.
        std::ofstream(copy.root / file, std::ios::trunc).close();
        fs::resize_file(copy.root / file, broken->bytes);
      } else {
        spit(copy.root / file, broken->text);
      }

      std::string error;
      auto loaded = scene.entry ? loadBuildScene(game.loader, *scene.entry, error)
                                : game.loader.load(scene.file, -1, error);
      if (broken->loads) {
        // A failure here leaves the test before the restore; no later row runs, and the copy
        // belongs to this test.
        ASSERT_TRUE(loaded) << error;
        game.host.engine().startScene(std::move(loaded));
        FrameLoop(game.host.engine()).run(600);
        // Counted by whole line: two different faults are two entries of 1, while the same line
        // logged twice gives 2 and fails. No fault line at all also passes, as when the reference
        // is not followed during the run.
        std::map<std::string, int> faults;
        for (const auto& line : game.host.log().lines())
          if (contains(line, "CONTENT: ")) ++faults[line];
        for (const auto& [line, times] : faults) EXPECT_EQ(times, 1) << line;
      } else {
        EXPECT_FALSE(loaded);
        // Such as "scenes/demo.json: /objects/0/name". With an empty pointer this checks the file
        // name alone and the phrase carries the rest.
        std::string place = file + ": " + broken->pointer;
        // Messages are cut to 600 characters, since a pointer into deeply nested values can be
        // very long.
        EXPECT_TRUE(contains(error, place)) << "expected '" << place << "' in:\n" << error.substr(0, 600);
        EXPECT_TRUE(contains(error, broken->phrase)) << "expected '" << broken->phrase << "' in:\n"
                                                     << error.substr(0, 600);
      }
      spit(copy.root / file, before);
    }
  }
}

// The files around the scenes: each build, and the asset manifest, with the same kinds of
// fault. Each is refused with the file and the pointer; nothing of a bad manifest is added.
TEST(ContentMutations, BuildFilesAndTheManifestRefuseEachFaultByFileAndPointer) {
  ContentCopy copy;
  struct Case {
    const char* what;
    const char* file;
    std::function<std::string(json)> text;  // the broken text, from the file as shipped
    const char* pointer;
    const char* phrase;
  };
  // `at` (a value inside `doc`) written as `with`, which JSON cannot hold as a value.
  auto marked = [](json& doc, json& at, const std::string& with) {
    // `at` has to refer into this same `doc`; otherwise the dump would hold no marker and the file
    // would stay unbroken.
    at = "@MARK@";
    return replaced(doc.dump(2), kMark, with);
  };
  // Rows address scenes, clips and materials by position, up to clip 3 and material 2, so the
  // shipped files need at least that many.
  const Case cases[] = {
      {"a build scene's file that is not there", "builds/bus.json",
       [](json d) {
         d["scenes"][1]["file"] = "scenes/none.json";
         return d.dump(2);
       },
       "/scenes/1/file", "'scenes/none.json' does not exist"},
      {"a number too large in a build", "builds/jeep.json",
       [&](json d) { return marked(d, d["// note"], "1e309"); }, "/~1~1 note", "the number 1e309 is too large"},
      {"a build cut short", "builds/jeep.json", [](json d) { return d.dump().substr(0, 40); }, "",
       "not valid JSON: line 1, column"},
      {"a clip file that is not text", "assets.json",
       [](json d) {
         d["clips"][0]["file"] = 5;
         return d.dump(2);
       },
       "/clips/0/file", "expected a path inside the content folder, got 5"},
      {"an empty caption", "assets.json",
       [](json d) {
         d["clips"][3]["caption"] = "";
         return d.dump(2);
       },
       "/clips/3/caption", "expected the text shown while the clip plays"},
      {"a clip file outside the content folder", "assets.json",
       [](json d) {
         d["clips"][1]["file"] = "../outside.ogg";
         return d.dump(2);
       },
       "/clips/1/file", "expected a path inside the content folder"},
      {"an unknown key in a clip", "assets.json",
       [](json d) {
         d["clips"][2]["volume"] = 1;
         return d.dump(2);
       },
       "/clips/2/volume", "unknown key 'volume' in a clip"},
      {"an unknown key at the top", "assets.json",
       [](json d) {
         d["sounds"] = json::array();
         return d.dump(2);
       },
       "/sounds", "unknown key 'sounds'"},
      {"a colour above 1", "assets.json",
       [](json d) {
         // Just the middle number is out of range, so the pointer must end in its index, 1.
         d["materials"][0]["color"] = {0.5, 2, 0.5};
         return d.dump(2);
       },
       "/materials/0/color/1", "expected a number from 0 to 1, got 2"},
      {"a colour below 0", "assets.json",
       [](json d) {
         d["materials"][1]["color"] = {0.5, 0.5, 0.5, -0.1};
         return d.dump(2);
       },
       "/materials/1/color/3", "expected a number from 0 to 1, got -0.1"},
      {"a material name declared twice", "assets.json",
       [](json d) {
         // The later of the two equal names is the one reported, hence index 2 and not 0.
         d["materials"][2]["name"] = d["materials"][0]["name"];
         return d.dump(2);
       },
       "/materials/2/name", "is declared twice"},
      {"a clip name declared twice", "assets.json",
       [](json d) {
         d["clips"][3]["name"] = d["clips"][0]["name"];
         return d.dump(2);
       },
       "/clips/3/name", "is declared twice"},
      {"a key written twice in the manifest", "assets.json",
       [](json d) {
         d["clips"][0]["@MARK@"] = 1;  // sorts first; becomes a second "name"
         return replaced(d.dump(2), kMark, "\"name\"");
       },
       "/clips/0", "the key \"name\" appears twice"},
      {"a length too large for a double", "assets.json",
       [&](json d) { return marked(d, d["clips"][0]["length"], "9e999"); },
       "/clips/0/length", "the number 9e999 is too large"},
      {"a manifest that is not JSON", "assets.json", [](json) { return std::string("{\"clips\": [\n  {\"name\": }"); },
       "", "not valid JSON: line 2, column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = slurp(copy.root / c.file);
    // The copy can serve as the source because each earlier row put its file back.
    spit(copy.root / c.file, c.text(json::parse(before)));
    fs::path file = copy.root / c.file;
    std::string error;
    // A broken manifest goes to an AssetLibrary directly, because Game's constructor loads the
    // manifest itself and expects that to succeed.
    if (std::string(c.file) == "assets.json") {
      AssetLibrary assets;
      auto problem = assets.loadManifest(file);
      ASSERT_TRUE(problem);
      error = *problem;
      EXPECT_TRUE(assets.clips().empty() && assets.materials().empty()) << "a bad manifest adds nothing";
    } else {
      Game game(copy.root);
      auto build = BuildTable::load(file, error);
      if (build) {
        for (const auto& e : build->entries())
          if (!loadBuildScene(game.loader, e, error)) break;
      }
    }
    // The full path is expected here, since these files are loaded by full path, unlike scenes,
    // which are named relative to the content folder.
    std::string place = file.string() + ": " + c.pointer;
    EXPECT_TRUE(contains(error, place)) << "expected '" << place << "' in:\n" << error;
    EXPECT_TRUE(contains(error, c.phrase)) << "expected '" << c.phrase << "' in:\n" << error;
    spit(copy.root / c.file, before);
  }
}

}  // namespace
}  // namespace terminus::test
