// The scene cache: a scene built from its image is the scene built from its files (every
// shipped scene, every object, part and field value compared exactly), and an image that
// cannot vouch for the files (a changed file, a damaged image, one of another program,
// format or folder, one the manifest no longer fits) is never used: the load reads the
// files, says what it would say without a cache, and writes the image anew.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/host.h"
#include "engine/scene_cache.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"
#include "platform/registry.h"
#include "platform/text_label.h"
#include "temp_folder.h"

using namespace terminus;
namespace fs = std::filesystem;

namespace {

// The "%a" form gives a finite value without rounding, so two doubles give the same text just when
// they are the same number: 0.5 reads "0x1p-1", and its nearest neighbour reads differently. A
// decimal form with few digits could hide a small difference between the two scenes. Zero and
// minus zero also read differently. 64 characters are more than the longest double needs.
std::string exact(double d) {
  char out[64];
  std::snprintf(out, sizeof out, "%a", d);
  return out;
}
std::string exact(Vec3 v) { return exact(v.x) + " " + exact(v.y) + " " + exact(v.z); }

// Two scenes never share addresses, so an object is named by where it stands. The order number is
// added because siblings may have the same name, and then the path alone would not tell them
// apart.
std::string objectText(const SceneObject* o) { return o ? o->path() + "#" + std::to_string(o->order()) : "null"; }
// A part is named by its object and its position in that object's list, so two parts of one kind
// on the same object stay distinct: the second part of an object ends in ".1". A part that its own
// object does not list gives "?".
std::string partText(const Part* p) {
  if (!p) return "null";
  const auto& parts = p->object().parts();
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].get() == p) return objectText(&p->object()) + "." + std::to_string(i);
  return "?";
}

// `at` must point to a T. The cast checks nothing, so the caller has to pick T from the field's
// registered kind, as fieldText does.
template <class T>
std::string scalar(const void* at) {
  const T& v = *static_cast<const T*>(at);
  // Quotes keep an empty string visible in the text. Int32 and float values go through double
  // further down, which holds both without loss, so one exact() serves them too.
  if constexpr (std::is_same_v<T, std::string>) return "\"" + v + "\"";
  else if constexpr (std::is_same_v<T, Vec3>) return exact(v);
  else if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
  else return exact(double(v));
}

// Reads an Array<T> with the same unchecked cast as scalar. A comma follows each element, so an
// empty array is "[]" while an array with one empty string is "[\"\",]".
template <class T>
std::string items(const void* at) {
  std::string out = "[";
  for (const auto& v : static_cast<const Array<T>*>(at)->items()) {
    // References and assets cannot go through scalar, which would need a number, a text or a
    // vector: an object is written by its place in the scene and an asset by its name, with "null"
    // for an unset one.
    if constexpr (std::is_same_v<T, ObjectRef>) out += objectText(v.get());
    else if constexpr (std::is_same_v<T, AssetRef<Material>> || std::is_same_v<T, AssetRef<SoundClip>>)
      out += v ? v.get()->name : "null";
    else out += scalar<T>(&v);
    out += ",";
  }
  return out + "]";
}

// Every value of a field, exactly: numbers in hexadecimal, references by path and order.
std::string fieldText(const FieldInfo& f, Part& part) {
  void* at = f.address(part);
  // The class a part reference points to is not known here, so the field itself hands over its
  // parts as plain Part pointers. Single references and arrays of them both use this, since the
  // field already knows which it is.
  auto refs = [&] {
    std::string out;
    for (const Part* p : f.referredParts(part)) out += partText(p) + ",";
    return out;
  };
  // The kind recorded at registration decides which C++ type the address is read as. A case with
  // the wrong type here would read memory as something it is not.
  switch (f.type.kind) {
    case FieldKind::Int: return scalar<int32_t>(at);
    case FieldKind::Float: return scalar<float>(at);
    case FieldKind::Double: return scalar<double>(at);
    case FieldKind::Bool: return scalar<bool>(at);
    case FieldKind::Text: return scalar<std::string>(at);
    case FieldKind::Vec3: return scalar<Vec3>(at);
    // The enum's own type is unknown here, so the field reads the value and gives it back as a
    // number.
    case FieldKind::Choice: return std::to_string(f.getChoice(at));
    case FieldKind::Object: return objectText(static_cast<ObjectRef*>(at)->get());
    case FieldKind::PartRef: return refs();
    case FieldKind::Asset:
      // Assets come in two types that need different casts. Whatever is not a Material is read as
      // a SoundClip, so a third asset type needs its own branch, both here and in the array case
      // below.
      if (f.type.target == typeid(Material)) {
        auto* m = static_cast<AssetRef<Material>*>(at)->get();
        return m ? m->name : "null";
      } else {
        auto* c = static_cast<AssetRef<SoundClip>*>(at)->get();
        return c ? c->name : "null";
      }
    case FieldKind::Array:
      // For an array the outer kind says nothing of what it holds, so a second switch goes by the
      // element's kind. "?" reads the same for both scenes and shows no difference, so a new
      // element kind needs a case here to be compared.
      switch (f.element.kind) {
        case FieldKind::Int: return items<int32_t>(at);
        case FieldKind::Float: return items<float>(at);
        case FieldKind::Double: return items<double>(at);
        case FieldKind::Bool: return items<bool>(at);
        case FieldKind::Text: return items<std::string>(at);
        case FieldKind::Vec3: return items<Vec3>(at);
        case FieldKind::Object: return items<ObjectRef>(at);
        case FieldKind::PartRef: return refs();
        case FieldKind::Asset:
          return f.element.target == typeid(Material) ? items<AssetRef<Material>>(at)
                                                      : items<AssetRef<SoundClip>>(at);
        default: return "?";
      }
  }
  return "?";
}

// The whole scene as text: objects in order with their transforms and parts, every field
// of every part.
std::string sceneText(const Scene& scene) {
  std::string out = scene.name() + " " + std::to_string(scene.buildIndex()) + " sky " +
                    (scene.skyMaterial() ? scene.skyMaterial()->name : "default") + "\n";
  for (const SceneObject* o : scene.objectsInOrder()) {
    // The transform is written in local values, and the rotation as its four raw components rather
    // than as angles, so no conversion can round a difference away. A wrong parent shows up in the
    // path.
    out += objectText(o) + " tag " + o->tag() + (o->activeSelf() ? " active" : " inactive") + " at " +
           exact(o->localPosition()) + " turned " + exact(o->localRotation().x) + " " + exact(o->localRotation().y) +
           " " + exact(o->localRotation().z) + " " + exact(o->localRotation().w) + " scaled " +
           exact(o->localScale()) + "\n";
    for (const auto& p : o->parts()) {
      out += "  " + p->kindName() + (p->enabled() ? "" : " disabled") + "\n";
      // The fields come from the kind's registration, so a field added there is compared without a
      // change to this test.
      for (const auto& f : p->kind()->fields) out += "    " + f.name + " = " + fieldText(f, *p) + "\n";
    }
  }
  return out;
}

// Clears the error first, so a message from an earlier load cannot be taken for this one's. The
// loader is new on each call, which leaves the cache set on the engine as the link between two
// loads. The build index is fixed at 3, the same for the scenes being compared.
std::unique_ptr<Scene> loadScene(Engine& engine, const fs::path& root, const std::string& file, std::string& error) {
  error.clear();
  return SceneLoader(engine, root).load(file, 3, error);
}

// Each scene is loaded three times: without a cache, with a cache that has no image for it yet,
// and with the image that second load wrote. The first and the third are then compared as text.
TEST(SceneCache, EveryShippedSceneBuildsFromItsImageExactlyAsFromItsFiles) {
  const fs::path content = TERMINUS_SOURCE_CONTENT;
  test::TempFolder folder("terminus-cache");
  // The shipped scenes use the game's own part kinds, so these have to be registered before the
  // first load.
  Host host(HostOptions{.registerGame = registerGame});
  Engine& engine = host.engine();
  // The result is true when the manifest fails to load. The manifest has to come before the
  // scenes, which name their materials and sounds from it.
  ASSERT_FALSE(engine.assets().loadManifest(content / "assets.json"));
  SceneCache cache(folder.path);
  int scenes = 0;
  for (const auto& entry : fs::directory_iterator(content / "scenes")) {
    std::string file = "scenes/" + entry.path().filename().string();
    SCOPED_TRACE(file);
    std::string error;
    // The previous round left the cache set. Taking it off makes this load read the files, so it
    // can serve as the reference.
    engine.setSceneCache(nullptr);
    auto fromFiles = loadScene(engine, content, file, error);
    ASSERT_TRUE(fromFiles) << error;
    engine.setSceneCache(&cache);
    ASSERT_TRUE(loadScene(engine, content, file, error)) << error;  // writes the image
    EXPECT_EQ(cache.outcome(), SceneCache::Outcome::Missing);
    auto fromImage = loadScene(engine, content, file, error);
    ASSERT_TRUE(fromImage) << error;
    EXPECT_EQ(cache.outcome(), SceneCache::Outcome::Loaded);
    EXPECT_EQ(fromImage->sourcePath(), fromFiles->sourcePath());
    // The first line that differs, rather than two dumps of thousands of lines.
    std::istringstream a(sceneText(*fromFiles)), b(sceneText(*fromImage));
    std::string lineA, lineB;
    int line = 0;
    // Walks the lines of the scene built from files. The image's scene may neither end earlier,
    // which the check inside the loop catches, nor have lines left over, which the check after the
    // loop catches.
    while (std::getline(a, lineA)) {
      ++line;
      ASSERT_TRUE(std::getline(b, lineB)) << "the image's scene ends at line " << line;
      ASSERT_EQ(lineB, lineA) << "line " << line;
    }
    EXPECT_FALSE(std::getline(b, lineB)) << "the image's scene goes on past line " << line;
    ++scenes;
  }
  // With three loads a scene, one is built from the image and one writes it. More writes than
  // scenes would mean that a load from a good image wrote it again.
  EXPECT_EQ(cache.loads(), scenes);
  EXPECT_EQ(cache.writes(), scenes);
}

// A small content folder: a scene with an instance of a prefab whose label and paint the
// test reads back.
void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Writing the fixture again with another label is how the cases below change the content, and the
// label a loaded sign shows tells which text it was built from. The label is pasted into the JSON
// as it is, so it must not hold quotes or backslashes. The engine that loads it needs a material
// named "Paint".
void writeFixture(const fs::path& root, const std::string& label = "first") {
  writeFile(root / "prefabs/sign.json",
            R"({"name": "Sign", "parts": [{"kind": "TextLabel", "text": ")" + label +
                R"("}, {"kind": "Renderer", "material": "Paint"}]})");
  writeFile(root / "scenes/street.json", R"({"name": "Street", "objects": [
      {"name": "Corner", "transform": {"position": [1, 2, 3]}, "children": [{"prefab": "prefabs/sign.json"}]}]})");
}

// Flips bits of the byte at `offset` (from the end when negative).
void flipByte(const fs::path& file, std::streamoff offset) {
  // Opening for both reading and writing keeps the file's content; opening for writing alone would
  // empty it.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  const auto from = offset < 0 ? std::ios::end : std::ios::beg;
  f.seekg(offset, from);
  char c = 0;
  f.get(c);
  // Reading the byte moved the file position past it, so it is set back before writing. A file
  // stream also needs a seek between a read and a write.
  f.seekp(offset, from);
  // XOR with 0x10 turns over one bit, so the new byte differs from the old one whatever it was.
  f.put(char(c ^ 0x10));
}

// In each case a first load writes an image, the change spoils it or the files, and a second load
// has to report why the image was turned down and show what the files say. A third load then has
// to use the image the second one wrote.
TEST(SceneCache, AnImageThatCannotVouchForTheFilesIsNeverUsedAndIsWrittenAnew) {
  struct Case {
    const char* what;
    // Done after the first load wrote the image: `root` is the content folder, `image` the
    // image's file, `ours` the cache the next load uses.
    std::function<void(const fs::path& root, const fs::path& image, SceneCache& ours)> change;
    SceneCache::Outcome outcome;
    const char* label;  // what the sign says after the next load
  };
  // The offsets passed to flipByte follow the layout of the image: byte 8 has to fall in the
  // format version, byte 14 in the checksum, and the 20th byte from the end in the values. A
  // change to that layout means choosing them again.
  const std::vector<Case> cases = {
      {"a prefab it was read from changed", [](const fs::path& root, const fs::path&,
                                               SceneCache&) { writeFixture(root, "second"); },
       SceneCache::Outcome::SourceChanged, "second"},
      {"a prefab it was read from went away, and came back changed",
       [](const fs::path& root, const fs::path&, SceneCache&) {
         fs::remove(root / "prefabs/sign.json");
         // "third" has as many letters as "first", so the prefab comes back with its old size. A
         // check of file sizes alone would not notice the change.
         writeFixture(root, "third");
       },
       SceneCache::Outcome::SourceChanged, "third"},
      {"a byte of the image's values flipped",
       [](const fs::path&, const fs::path& image, SceneCache&) { flipByte(image, -20); },
       SceneCache::Outcome::Damaged, "first"},
      {"a byte of the header's checksum flipped",
       [](const fs::path&, const fs::path& image, SceneCache&) { flipByte(image, 14); },
       SceneCache::Outcome::Damaged, "first"},
      {"the image cut short",
       [](const fs::path&, const fs::path& image, SceneCache&) { fs::resize_file(image, fs::file_size(image) / 2); },
       SceneCache::Outcome::Damaged, "first"},
      {"the image emptied", [](const fs::path&, const fs::path& image, SceneCache&) { fs::resize_file(image, 0); },
       SceneCache::Outcome::Damaged, "first"},
      {"an image of another format version",
       [](const fs::path&, const fs::path& image, SceneCache&) { flipByte(image, 8); },
       SceneCache::Outcome::Foreign, "first"},
      {"an image another build of the program wrote",
       [](const fs::path& root, const fs::path&, SceneCache& ours) {
         // The other build loads the changed files and writes its image over ours in the shared
         // cache folder. That image agrees with the files as they now are, so the build's name is
         // what must rule it out, and the outcome is Foreign rather than SourceChanged.
         Host other;
         other.engine().assets().addMaterial("Paint");
         SceneCache theirs(ours.folder(), "another build");
         other.engine().setSceneCache(&theirs);
         writeFixture(root, "theirs");
         std::string error;
         ASSERT_TRUE(loadScene(other.engine(), root, "scenes/street.json", error)) << error;
         ASSERT_EQ(theirs.writes(), 1);
       },
       SceneCache::Outcome::Foreign, "theirs"},
      {"the image of the same scene in another content folder",
       [](const fs::path& root, const fs::path& image, SceneCache& ours) {
         // This image is undamaged and comes from the same build and the same relative scene path;
         // just the content folder differs. If it were used, the sign would say "elsewhere"
         // instead of "first".
         test::TempFolder elsewhere("terminus-cache-other");
         writeFixture(elsewhere.path, "elsewhere");
         Host other;
         other.engine().assets().addMaterial("Paint");
         SceneCache same(ours.folder(), "this build");
         other.engine().setSceneCache(&same);
         std::string error;
         ASSERT_TRUE(loadScene(other.engine(), elsewhere.path, "scenes/street.json", error)) << error;
         fs::copy_file(same.imagePath(elsewhere.path, "scenes/street.json"), image,
                       fs::copy_options::overwrite_existing);
         (void)root;
       },
       SceneCache::Outcome::Foreign, "first"},
  };
  // Each case gets its own folders, host and cache, so no image or count carries over from the
  // case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder root("terminus-cache-content"), cacheFolder("terminus-cache");
    writeFixture(root.path);
    Host host;
    host.engine().assets().addMaterial("Paint");
    SceneCache cache(cacheFolder.path, "this build");
    host.engine().setSceneCache(&cache);
    std::string error;
    ASSERT_TRUE(loadScene(host.engine(), root.path, "scenes/street.json", error)) << error;
    const fs::path image = cache.imagePath(root.path, "scenes/street.json");
    ASSERT_TRUE(fs::exists(image));
    ASSERT_EQ(cache.writes(), 1);

    // An ASSERT that fails inside a change leaves that lambda alone, and the steps below still
    // run.
    c.change(root.path, image, cache);
    auto scene = loadScene(host.engine(), root.path, "scenes/street.json", error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(cache.outcome(), c.outcome) << outcomeName(cache.outcome());
    SceneObject* sign = scene->find("Corner/Sign");
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->part<TextLabel>().text, c.label);
    EXPECT_EQ(scene->find("Corner")->localPosition().y, 2.0f);

    // The files' scene took the image's place: the next load is built from it.
    EXPECT_EQ(cache.writes(), 2);
    auto again = loadScene(host.engine(), root.path, "scenes/street.json", error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(cache.outcome(), SceneCache::Outcome::Loaded);
    EXPECT_EQ(again->find("Corner/Sign")->part<TextLabel>().text, c.label);
  }
}

// The image is good and its files have not changed, but the engine lacks a material the scene
// needs. The load has to fall back to the files and fail just as it would without a cache.
TEST(SceneCache, AnImageTheManifestNoLongerFitsGivesTheFilesOwnError) {
  test::TempFolder root("terminus-cache-content"), cacheFolder("terminus-cache");
  writeFixture(root.path);
  // Declared before both hosts because each engine is given a pointer to it, so it has to outlive
  // them.
  SceneCache cache(cacheFolder.path, "this build");
  std::string error;
  {
    Host host;
    host.engine().assets().addMaterial("Paint");
    host.engine().setSceneCache(&cache);
    ASSERT_TRUE(loadScene(host.engine(), root.path, "scenes/street.json", error)) << error;
    ASSERT_EQ(cache.writes(), 1);
  }
  Host without;  // a manifest with no "Paint"
  std::string expected;
  // Loaded before the cache is set, which gives the message to compare with. The pointer says
  // /parts/1 because the Renderer is the sign's second part, counted from 0.
  EXPECT_FALSE(loadScene(without.engine(), root.path, "scenes/street.json", expected));
  ASSERT_NE(expected.find("prefabs/sign.json: /parts/1/material: no material named 'Paint'"), std::string::npos)
      << expected;
  without.engine().setSceneCache(&cache);
  EXPECT_FALSE(loadScene(without.engine(), root.path, "scenes/street.json", error));
  EXPECT_EQ(cache.outcome(), SceneCache::Outcome::Refused);
  EXPECT_EQ(error, expected);
  EXPECT_EQ(cache.writes(), 1);  // a scene that does not load leaves no image
}

TEST(SceneCache, AFolderThatCannotBeWrittenOnlyCostsTheImage) {
  test::TempFolder root("terminus-cache-content"), parent("terminus-cache");
  writeFixture(root.path);
  // A folder cannot be made beneath a regular file, whatever rights the user running the test has.
  // Taking away write permission would not stop root.
  writeFile(parent.path / "file", "not a folder");
  SceneCache cache(parent.path / "file" / "cache", "this build");
  Host host;
  host.engine().assets().addMaterial("Paint");
  host.engine().setSceneCache(&cache);
  std::string error;
  // The second round shows that the failed write left nothing behind: the outcome is Missing
  // again, and the scene still loads from its files.
  for (int i = 0; i < 2; ++i) {
    auto scene = loadScene(host.engine(), root.path, "scenes/street.json", error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(scene->find("Corner/Sign")->part<TextLabel>().text, "first");
    EXPECT_EQ(cache.outcome(), SceneCache::Outcome::Missing);
  }
  EXPECT_EQ(cache.writes(), 0);
}

}  // namespace
