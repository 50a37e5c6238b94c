// The JSON scene loader: fields filled by name, references, prefabs with overrides, the
// error table (every kind of bad input names its file and JSON pointer, and nothing
// half-loads), builds and the scene source, and the demo and content check end to end.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "engine/frame_loop.h"
#include "engine/build_table.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "platform/scene_script.h"

using namespace terminus;
namespace fs = std::filesystem;

namespace {

// The content folder for the tests that read fixtures as they are. Tests that write files use
// TempContent instead.
const fs::path kFixtures = fs::path(TERMINUS_TEST_FIXTURES) / "loader";

// A script with one field of every kind the format fills.
class Probe : public SceneScript {
 public:
  // The starting values of the number and label fields are not zero or empty, so a test can tell a
  // field the file left alone from one that was filled with nothing: a count of 7 means that the
  // file did not set it.
  int32_t count = 7;
  float speed = 1;
  double ratio = 0.5;
  bool flag = false;
  std::string label = "default";
  std::string path;  // a field named like an override's own key
  Vec3 offset{};
  ObjectRef target;
  PartRef<Probe> peer;
  AssetRef<SoundClip> clip;
  AssetRef<Material> paint;
  Array<ObjectRef> stops;
  Array<int32_t> numbers;
  Array<PartRef<Probe>> peers;
  enum class Gait { Still, Walk, Run } gait = Gait::Still;

  // These count the hook calls. They stay 0 while a scene is just loaded, which is how the tests
  // see that loading runs no script code.
  int woken = 0, begun = 0;
  void onWake() override { ++woken; }
  void onBegin() override { ++begun; }
  // The bodies are empty because the loader tests look at the signatures: one handler takes
  // nothing, one an integer and one a text. A button that passes a text to Pick has to be refused.
  void Go() {}
  void Pick(int) {}
  void Say(std::string) {}
};

// Derived from Probe: a PartRef<Probe> may point at it.
class Sensor : public Probe {};

// The strings are the keys that scene files use, so the fixtures depend on them. `ratio` has a
// rule for a single value, `gait` takes one of three names, and the check at the end sees the
// whole part once it is filled.
void registerProbes(Registry& r) {
  r.add<Probe>("Probe")
      .field("count", &Probe::count)
      .field("speed", &Probe::speed)
      .field("ratio", &Probe::ratio, rules::within(0, 1))
      .choice("gait", &Probe::gait, {{"still", Probe::Gait::Still}, {"walk", Probe::Gait::Walk}, {"run", Probe::Gait::Run}})
      .field("flag", &Probe::flag)
      .field("label", &Probe::label)
      .field("path", &Probe::path)
      .field("offset", &Probe::offset)
      .field("target", &Probe::target)
      .field("peer", &Probe::peer)
      .field("clip", &Probe::clip)
      .field("paint", &Probe::paint)
      .field("stops", &Probe::stops)
      .field("numbers", &Probe::numbers)
      .field("peers", &Probe::peers)
      .handler("Go", &Probe::Go)
      .handler("Pick", &Probe::Pick)
      .handler("Say", &Probe::Say)
      .validate([](const Probe& p) -> std::optional<std::string> {
        // The text before the colon names the field. The loader's message then points at
        // /objects/0/parts/0/speed rather than at the part, as the row "the kind's own check" in
        // the error table expects.
        if (p.speed < 0) return "speed: expected 0 or more";
        return std::nullopt;
      });
  r.add<Sensor>("Sensor").base("Probe");
}

// The host is declared before the loader because members are built in that order and the loader
// takes the host's engine. Kinds and assets are registered in the constructor body, after the
// loader exists but before a test can load anything.
struct LoaderFixture {
  Host host{HostOptions{.withKits = false}};
  SceneLoader loader;

  explicit LoaderFixture(fs::path root = kFixtures) : loader(host.engine(), std::move(root)) {
    // Quiet keeps the expected errors out of the test output. The lines are still recorded, and
    // the test of failed loads reads them back.
    host.log().setQuiet(true);
    registerProbes(host.registry());
    host.engine().assets().addClip("Horn", 1.5);
    host.engine().assets().addMaterial("Red", {1, 0, 0, 1});
    host.engine().assets().addMaterial("Dusk");
  }
  Engine& engine() { return host.engine(); }
};

// Finds the nth Probe of the object at `path`, counting from 0. The dynamic_cast also accepts a
// Sensor, since it derives from Probe. The object must exist and hold more than `nth` of them:
// with nth = 1 it needs at least two.
Probe& probe(Scene& s, const std::string& path, int nth = 0) {
  SceneObject* o = s.find(path);
  EXPECT_NE(o, nullptr) << path;
  std::vector<Probe*> found;
  for (auto& p : o->parts())
    if (auto* pr = dynamic_cast<Probe*>(p.get())) found.push_back(pr);
  EXPECT_GT(int(found.size()), nth) << path;
  return *found[std::size_t(nth)];
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// -- fields and references ----------------------------------------------------------------

TEST(SceneLoader, FillsFieldsObjectsAndReferencesWithoutRunningHooks) {
  // One fixture scene sets the fields of a Probe, and each value is read back from the built
  // objects. The scene is not started until the end, so what is checked before that is the
  // loader's work alone.
  LoaderFixture f;
  std::string error;
  auto scene = f.loader.load("scenes/good.json", 4, error);
  ASSERT_TRUE(scene) << error;
  Scene& s = *scene;
  EXPECT_EQ(s.name(), "Good");
  EXPECT_EQ(s.buildIndex(), 4);
  EXPECT_EQ(s.sourcePath(), "scenes/good.json");
  // Compares pointers: the scene refers to the engine's own material, not to a copy with the same
  // name.
  EXPECT_EQ(s.skyMaterial(), f.engine().assets().material("Dusk"));

  SceneObject& depot = *s.find("Depot");
  EXPECT_EQ(depot.tag(), "Stop");
  EXPECT_EQ(depot.localPosition(), Vec3(1, 2, 3));
  EXPECT_NEAR(depot.localEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(depot.localScale(), Vec3(2, 2, 2));
  EXPECT_FALSE(s.find("Depot/Gate")->activeSelf());

  Probe& p = probe(s, "Controller");
  // A part that the file disables still gets its fields filled, as the checks below show.
  EXPECT_FALSE(p.enabled());
  EXPECT_EQ(p.count, -3);
  EXPECT_FLOAT_EQ(p.speed, 2.5f);
  EXPECT_DOUBLE_EQ(p.ratio, 0.125);
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.label, "hello");
  EXPECT_EQ(p.offset, Vec3(1, -2, 0.5f));
  EXPECT_EQ(p.target.get(), s.find("Depot/Gate"));
  EXPECT_EQ(p.peer.get(), s.find("Depot/Sensor")->tryPart<Sensor>());  // by id, a derived kind
  EXPECT_EQ(p.clip.get(), f.engine().assets().clip("Horn"));
  EXPECT_EQ(p.paint.get(), f.engine().assets().material("Red"));
  ASSERT_EQ(p.stops.size(), 3);
  EXPECT_EQ(p.stops[0].get(), &depot);
  EXPECT_EQ(p.stops[1].get(), s.find("Depot/Gate"));
  // A null in the list keeps its place as an empty reference, so the array has three elements and
  // not two.
  EXPECT_EQ(p.stops[2].get(), nullptr);
  EXPECT_EQ(p.numbers.items(), (std::vector<int32_t>{1, 2, 3}));
  ASSERT_EQ(p.peers.size(), 2);
  EXPECT_EQ(p.peers[0].get(), s.find("Depot/Sensor")->tryPart<Sensor>());
  EXPECT_EQ(p.peers[1].get(), &p);  // the first Probe on Controller

  Probe& plain = probe(s, "Controller", 1);  // lists one field: the rest keep their defaults
  EXPECT_TRUE(plain.enabled());
  EXPECT_EQ(plain.count, 7);
  EXPECT_EQ(plain.label, "default");
  EXPECT_EQ(plain.target.get(), s.find("Bus1"));  // an id declared on a prefab instance

  // Loading ran nothing; starting the scene does.
  EXPECT_EQ(plain.woken, 0);
  // Moving the unique_ptr hands over ownership but leaves the Scene where it is, so `plain` still
  // refers to the same part and its counters can be read after the start.
  f.engine().startScene(std::move(scene));
  EXPECT_EQ(plain.woken, 1);
  EXPECT_EQ(plain.begun, 1);
}

// The same bus prefab appears twice, once nearly as written and once with overrides from the
// scene. Checking both shows that an override takes effect on its own instance and does not reach
// the other.
TEST(SceneLoader, PrefabInstancesTakeOverridesAtEveryLevel) {
  LoaderFixture f;
  std::string error;
  auto scene = f.loader.load("scenes/good.json", -1, error);
  ASSERT_TRUE(scene) << error;
  Scene& s = *scene;

  struct Row {
    const char* path;
    const char* label;
    int count;
    float speed;
    const char* target;  // where the Probe's target points
  };
  // The outer level wins. The front door's label "front door" comes from the bus prefab in both
  // buses, while its count is 1 in Bus1 and 42 in Bus2, where the scene overrides it. Fields that
  // no level overrides keep the inner prefab's values.
  const Row rows[] = {
      // The prefab as written; references inside it resolve in each instance.
      {"Bus1", "bus", 7, 3, "Bus1/Seat"},
      {"Bus1/Doors", "doors", 7, 1, "Bus1/Doors/Front"},
      {"Bus1/Doors/Front", "front door", 1, 1, "Bus1/Doors"},  // the bus prefab's override of its door
      {"Bus1/Doors/Back", "door", 2, 1, nullptr},
      // The scene's overrides on top, reaching into the nested door prefab.
      {"Bus2", "bus", 7, 9, "Depot"},
      {"Bus2/Doors/Front", "front door", 42, 1, "Bus2/Doors"},
      {"Bus2/Doors/Back", "door", 5, 1, nullptr},  // set through "fields"
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    Probe& p = probe(s, r.path);
    EXPECT_EQ(p.label, r.label);
    EXPECT_EQ(p.count, r.count);
    EXPECT_FLOAT_EQ(p.speed, r.speed);
    // A row without a target expects an empty reference, not one that was left unchecked.
    EXPECT_EQ(p.target.get(), r.target ? s.find(r.target) : nullptr);
  }
  // In an override the key "path" picks the object to change, so a field that is itself called
  // `path` cannot be set beside it. The "fields" object takes it instead, and this value shows
  // that it reached the field.
  EXPECT_EQ(probe(s, "Bus2/Doors/Back").path, "Doors/Back/Lock");
  EXPECT_EQ(probe(s, "Bus1/Doors/Back").path, "");
  // Both buses come from one prefab file, yet each reference has to lead to an object of its own
  // bus. A reference resolved once and shared would point both buses at the same seat.
  for (const char* bus : {"Bus1", "Bus2"}) {
    Probe& p = probe(s, bus);
    ASSERT_EQ(p.stops.size(), 3);
    EXPECT_EQ(p.stops[0].get(), s.find(bus));                         // "."
    EXPECT_EQ(p.stops[1].get(), s.find(std::string(bus) + "/Seat"));  // "#seat", the instance's own
    EXPECT_EQ(p.stops[2].get(), s.find(bus));                         // "#self"
  }
  SceneObject& bus1 = *s.find("Bus1");
  SceneObject& bus2 = *s.find("Bus2");
  EXPECT_EQ(bus1.tag(), "Player");
  EXPECT_TRUE(bus1.activeSelf());
  EXPECT_EQ(bus1.localPosition(), Vec3(10, 0, 0));
  EXPECT_EQ(bus2.tag(), "Spare");
  EXPECT_FALSE(bus2.activeSelf());
  EXPECT_EQ(bus2.localPosition(), Vec3(20, 0, 0));
  EXPECT_EQ(s.find("Bus2/Seat")->tag(), "Seat2");
  EXPECT_EQ(s.find("Bus2/Seat")->localPosition(), Vec3(0, 1, 0));
  EXPECT_FALSE(s.find("Bus2/Doors/Front")->activeSelf());
  // Bus2 switches its front door off and gives its seat a tag. This line and the next show that
  // Bus1 still has neither.
  EXPECT_TRUE(s.find("Bus1/Doors/Front")->activeSelf());
  EXPECT_EQ(s.find("Bus1/Seat")->tag(), "");
}

// -- the error table ------------------------------------------------------------------------

// A content folder of its own, holding the fixture prefabs, a file outside it and a
// symbolic link that leads there.
class TempContent {
 public:
  // Lays out a base folder with `content` inside it and outside.json beside it. A path or link
  // that climbs out of the content folder therefore finds a real file, and the error has to come
  // from the folder rule rather than from a missing file.
  TempContent() {
    std::string pattern = (fs::temp_directory_path() / "terminus-loader-XXXXXX").string();
    // mkdtemp writes the folder's final name over the X characters, so it needs the string's own
    // buffer. The changed string is then kept as the base path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    base_ = pattern;
    // Also creates `content` itself, which has to exist before the prefabs can be copied into it.
    fs::create_directories(content() / "scenes");
    fs::copy(kFixtures / "prefabs", content() / "prefabs", fs::copy_options::recursive);
    write(base_ / "outside.json", R"({"name": "Outside"})");
    fs::create_symlink(base_ / "outside.json", content() / "prefabs" / "escape.json");
  }
  ~TempContent() {
    // The overload with an error code does not throw for a file it cannot remove, which matters in
    // a destructor. The symbolic link is removed as a link and is not followed.
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  fs::path content() const { return base_ / "content"; }
  fs::path outside() const { return base_ / "outside.json"; }
  // Replaces the file if it exists, so a test can use one name for many inputs. The folder has to
  // be there already.
  static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

 private:
  fs::path base_;
};

// The search goes on after the inserted text, so a `to` that contains `from` is not replaced again
// without end. `from` must not be empty, because an empty text is found at every position.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

struct BadRow {
  const char* what;
  // A view with a length rather than a C string, because one row has a NUL inside its text and
  // would otherwise be cut off there.
  std::string_view scene;  // the scene file's text; @OUTSIDE@ is a file outside the content folder
  const char* file;     // the file the error names
  const char* pointer;  // the JSON pointer it names ("" for the whole file)
  const char* phrase;   // what it says was expected
};

// Each row holds one fault. The length 16 in the NUL row is the 15 characters of JSON and the NUL
// after them. 3000000000 is above the largest 32-bit integer, 2147483647, and 1e39 is finite as a
// double but too large for a float. When the fault lies in a prefab, `file` names that prefab and
// not the scene, so the row for the cycle names cycle_b.json, whose reference closes the ring.
const BadRow kBadRows[] = {
    {"not JSON", R"({"objects": [})", "scenes/row.json", "/objects/0", "not valid JSON: line 1, column"},
    {"a NUL after the JSON", std::string_view("{\"objects\": []}\0", 16), "scenes/row.json", "", "a NUL byte"},
    {"duplicate key",
     R"({"objects": [{"name": "A"}, {"name": "B", "parts": [{"kind": "Probe", "count": 1, "count": 2}]}]})",
     "scenes/row.json", "/objects/1/parts/0", "the key \"count\" appears twice"},
    {"unknown scene key", R"({"objets": []})", "scenes/row.json", "/objets", "did you mean 'objects'?"},
    {"object without a name", R"({"objects": [{"tag": "x"}]})", "scenes/row.json", "/objects/0", "needs a \"name\""},
    {"name with a slash", R"({"objects": [{"name": "A/B"}]})", "scenes/row.json", "/objects/0/name",
     "may not hold '/'"},
    {"unknown object key", R"({"objects": [{"name": "A", "childs": []}]})", "scenes/row.json", "/objects/0/childs",
     "did you mean 'children'?"},
    {"unknown kind", R"({"objects": [{"name": "A", "parts": [{"kind": "Prob"}]}]})", "scenes/row.json",
     "/objects/0/parts/0/kind", "unknown part kind 'Prob' (did you mean 'Probe'?)"},
    {"unknown field", R"({"objects": [{"name": "A", "parts": [{"kind": "Probe", "sped": 1}]}]})", "scenes/row.json",
     "/objects/0/parts/0/sped", "Probe has no field 'sped' (did you mean 'speed'?)"},
    {"wrong type",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "parts": [{"kind": "Probe", "speed": "fast"}]}]}]})",
     "scenes/row.json", "/objects/0/children/0/parts/0/speed", "expected a finite number (32-bit), got \"fast\""},
    {"integer out of range", R"({"objects": [{"name": "A", "parts": [{"kind": "Probe", "count": 3000000000}]}]})",
     "scenes/row.json", "/objects/0/parts/0/count", "expected an integer from -2147483648 to 2147483647"},
    {"fraction for an integer", R"({"objects": [{"name": "A", "parts": [{"kind": "Probe", "count": 2.5}]}]})",
     "scenes/row.json", "/objects/0/parts/0/count", "got 2.5"},
    {"number not finite as a float", R"({"objects": [{"name": "A", "parts": [{"kind": "Probe", "speed": 1e39}]}]})",
     "scenes/row.json", "/objects/0/parts/0/speed", "expected a finite number (32-bit)"},
    {"short vector", R"({"objects": [{"name": "A", "parts": [{"kind": "Probe", "offset": [1, 2]}]}]})",
     "scenes/row.json", "/objects/0/parts/0/offset", "expected an array of 3 numbers"},
    {"bad transform", R"({"objects": [{"name": "A", "transform": {"position": [0, "up", 0]}}]})", "scenes/row.json",
     "/objects/0/transform/position", "expected an array of 3 numbers"},
    {"wrong array element",
     R"({"objects": [{"name": "A", "parts": [{"kind": "Probe"}]}, {"name": "B"}, {"name": "C", "parts": [{"kind": "Probe", "stops": ["A", 3]}]}]})",
     "scenes/row.json", "/objects/2/parts/0/stops/1", "expected an object reference"},
    {"dangling path", R"({"objects": [{"name": "A", "parts": [{"kind": "Probe", "target": "A/Nowhere"}]}]})",
     "scenes/row.json", "/objects/0/parts/0/target", "no object 'Nowhere' in 'A'"},
    {"dangling id", R"({"objects": [{"name": "A", "parts": [{"kind": "Probe", "target": "#ghost"}]}]})",
     "scenes/row.json", "/objects/0/parts/0/target", "no object has the id 'ghost'"},
    {"ambiguous path",
     R"({"objects": [{"name": "T"}, {"name": "T"}, {"name": "C", "parts": [{"kind": "Probe", "target": "T"}]}]})",
     "scenes/row.json", "/objects/2/parts/0/target", "holds 2 objects named 'T'"},
    {"part reference to an object without that part",
     R"({"objects": [{"name": "A", "parts": [{"kind": "Probe"}]}, {"name": "B"}, {"name": "C", "parts": [{"kind": "Probe", "peer": "B"}]}]})",
     "scenes/row.json", "/objects/2/parts/0/peer", "'B' has no Probe part"},
    {"unknown clip", R"({"objects": [{"name": "A", "parts": [{"kind": "Probe", "clip": "Hron"}]}]})", "scenes/row.json",
     "/objects/0/parts/0/clip", "no sound clip named 'Hron' in the asset manifest (did you mean 'Horn'?)"},
    {"unknown sky", R"({"sky": "Dawn", "objects": []})", "scenes/row.json", "/sky", "no material named 'Dawn'"},
    {"duplicate id", R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})", "scenes/row.json",
     "/objects/1/id", "the id 'x' is declared twice in this file (first at /objects/0/id)"},
    {"unknown handler",
     R"({"objects": [{"name": "A", "parts": [{"kind": "Probe"}]}, {"name": "B"}, {"name": "Button", "parts": [{"kind": "UiButton", "target": "A", "handler": "Jump"}]}]})",
     "scenes/row.json", "/objects/2/parts/0", "no script on 'A' has a handler 'Jump'"},
    {"handler argument of the wrong kind",
     R"({"objects": [{"name": "A", "parts": [{"kind": "Probe"}]}, {"name": "B"}, {"name": "Button", "parts": [{"kind": "UiButton", "target": "A", "handler": "Pick", "argText": "x"}]}]})",
     "scenes/row.json", "/objects/2/parts/0", "takes an integer"},
    {"a name outside a choice", R"({"objects": [{"name": "A", "parts": [{"kind": "Probe", "gait": "jog"}]}]})",
     "scenes/row.json", "/objects/0/parts/0/gait", R"(expected "still", "walk" or "run", got "jog")"},
    {"a value rule", R"({"objects": [{"name": "A", "parts": [{"kind": "Probe", "ratio": 2}]}]})", "scenes/row.json",
     "/objects/0/parts/0/ratio", "expected a number from 0 to 1, got 2"},
    {"the kind's own check", R"({"objects": [{"name": "A", "parts": [{"kind": "Probe", "speed": -1}]}]})",
     "scenes/row.json", "/objects/0/parts/0/speed", "expected 0 or more"},
    {"prefab path with ..", R"({"objects": [{"prefab": "prefabs/../../outside.json"}]})", "scenes/row.json",
     "/objects/0/prefab", "leaves the content folder"},
    {"absolute prefab path outside", R"({"objects": [{"prefab": "@OUTSIDE@"}]})", "scenes/row.json",
     "/objects/0/prefab", "is outside the content folder"},
    {"symbolic link out", R"({"objects": [{"prefab": "prefabs/escape.json"}]})", "scenes/row.json", "/objects/0/prefab",
     "resolves outside the content folder"},
    {"missing prefab", R"({"objects": [{"prefab": "prefabs/none.json"}]})", "scenes/row.json", "/objects/0/prefab",
     "'prefabs/none.json' does not exist"},
    {"prefab cycle", R"({"objects": [{"prefab": "prefabs/cycle_a.json"}]})", "prefabs/cycle_b.json",
     "/children/0/prefab",
     "prefab cycle: scenes/row.json -> prefabs/cycle_a.json -> prefabs/cycle_b.json -> prefabs/cycle_a.json"},
    {"override path not in the prefab",
     R"({"objects": [{"prefab": "prefabs/door.json", "overrides": [{"path": "Side", "kind": "Probe"}]}]})",
     "scenes/row.json", "/objects/0/overrides/0/path", "no object 'Side' in prefab 'prefabs/door.json'"},
    {"override of a part the object lacks",
     R"({"objects": [{"prefab": "prefabs/bus.json", "overrides": [{"path": "Seat", "kind": "Probe", "count": 1}]}]})",
     "scenes/row.json", "/objects/0/overrides/0/kind", "'Seat' in prefab 'prefabs/bus.json' has no Probe part"},
    {"override of an unknown field",
     R"({"objects": [{"prefab": "prefabs/door.json", "overrides": [{"path": "Front", "kind": "Probe", "colour": 1}]}]})",
     "scenes/row.json", "/objects/0/overrides/0/colour", "Probe has no field 'colour'"},
    {"fault inside a prefab", R"({"objects": [{"name": "Holder", "children": [{"prefab": "prefabs/broken.json"}]}]})",
     "prefabs/broken.json", "/parts/0/speed", "(in the prefab instance at scenes/row.json /objects/0/children/0)"},
};

// Every row is written to the same file and read through the same loader, so a loader that kept
// the text of an earlier row would fail here. Loading has to return no scene, and validate has to
// refuse the same input.
TEST(SceneLoader, EveryKindOfBadInputNamesFileAndPointerAndLoadsNothing) {
  TempContent dir;
  LoaderFixture f(dir.content());
  for (const BadRow& row : kBadRows) {
    SCOPED_TRACE(row.what);
    // The outside file's full path is not known until the temporary folder exists, so the row
    // holds a mark that is filled in here. Building the string from the view keeps the NUL.
    TempContent::write(dir.content() / "scenes" / "row.json",
                       replaceAll(std::string(row.scene), "@OUTSIDE@", dir.outside().string()));
    std::string error;
    auto scene = f.loader.load("scenes/row.json", 0, error);
    EXPECT_FALSE(scene);
    // Rebuilds the start of an error line, such as "scenes/row.json: /sky: ". An empty pointer,
    // which means the whole file, is printed as two quote marks so that the place does not look
    // left out.
    std::string place = std::string(row.file) + ": " + (*row.pointer ? row.pointer : "\"\"") + ": ";
    EXPECT_TRUE(contains(error, place)) << "expected " << place << " in:\n" << error;
    EXPECT_TRUE(contains(error, row.phrase)) << "expected " << row.phrase << " in:\n" << error;
    EXPECT_FALSE(f.loader.validate("scenes/row.json", error));
  }
}

// The four errors are a text for speed, a boolean for count, an unknown kind on B and an id that
// nothing declares on its child C. The last shows that the loader still reads the children of an
// object with a fault and still checks references after other errors.
TEST(SceneLoader, CollectsEveryErrorOfAFileInOneMessage) {
  TempContent dir;
  LoaderFixture f(dir.content());
  TempContent::write(dir.content() / "scenes" / "many.json", R"({"objects": [
    {"name": "A", "parts": [{"kind": "Probe", "speed": "x", "count": true}]},
    {"name": "B", "parts": [{"kind": "Nope"}], "children": [{"name": "C", "parts": [{"kind": "Probe", "target": "#none"}]}]}
  ]})");
  std::string error;
  ASSERT_FALSE(f.loader.load("scenes/many.json", -1, error));
  EXPECT_TRUE(contains(error, "scenes/many.json: 4 errors")) << error;
  for (const char* pointer : {"/objects/0/parts/0/speed", "/objects/0/parts/0/count", "/objects/1/parts/0/kind",
                              "/objects/1/children/0/parts/0/target"})
    EXPECT_TRUE(contains(error, std::string("scenes/many.json: ") + pointer + ": ")) << pointer << " in:\n" << error;
}

TEST(SceneLoader, HostileNestingIsRefusedWithoutParsingItAll) {
  TempContent dir;
  LoaderFixture f(dir.content());
  // Deep enough to exhaust memory if each level kept its own copy of the path.
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  TempContent::write(dir.content() / "scenes" / "deep.json",
                     R"({"objects": [{"name": "A", "parts": [{"kind": "Probe", "numbers": )" + deep + "}]}]}");
  // Each level adds two characters, "/0", to the pointer. Copies of it at 100000 levels would come
  // to about 10,000,000,000 characters, so a loader that kept them would run out of memory before
  // it could report anything.
  std::string error;
  EXPECT_FALSE(f.loader.load("scenes/deep.json", -1, error));
  // The message shows the start of the pointer and shortens the rest. Failure output is cut to 300
  // characters, in case the message holds the whole path after all.
  EXPECT_TRUE(contains(error, "scenes/deep.json: /objects/0/parts/0/numbers/0/0/0/")) << error.substr(0, 300);
  EXPECT_TRUE(contains(error, "...: values nest deeper than 512 levels")) << error.substr(0, 300);
}

// An absolute path is accepted when it leads inside the content folder. The three refused paths
// lead outside it by climbing, by being absolute, and through a link whose own name lies inside.
TEST(SceneLoader, SceneFilesThemselvesStayInsideTheContentFolder) {
  TempContent dir;
  LoaderFixture f(dir.content());
  TempContent::write(dir.content() / "scenes" / "ok.json", R"({"objects": [{"name": "A"}]})");
  fs::create_symlink(dir.outside(), dir.content() / "scenes" / "link.json");
  std::string error;
  EXPECT_TRUE(f.loader.load(dir.content() / "scenes" / "ok.json", -1, error)) << error;  // absolute, inside
  for (fs::path bad : {fs::path("../outside.json"), dir.outside(), fs::path("scenes/link.json")}) {
    // Emptied so that the message from the previous path cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(f.loader.load(bad, -1, error)) << bad;
    EXPECT_TRUE(contains(error, "content folder")) << error;
  }
}

// -- builds ----------------------------------------------------------------------------------

struct BuildFixture : LoaderFixture {
  BuildTable build;
  // The table is loaded first, then the engine gets a scene source made from it, so requests by
  // index or name can be answered from the first load on. A failure throws because GoogleTest's
  // ASSERT macros cannot be used in a constructor; the test is then reported as failed.
  BuildFixture() {
    std::string error;
    auto b = BuildTable::load(kFixtures / "builds" / "test.json", error);
    if (!b) throw std::runtime_error(error);
    build = std::move(*b);
    engine().setSceneSource(makeSceneSource(loader, build));
  }
};

// Covers the ways to ask for a scene of the build: by index, by name and by alias, and then by
// reload, which has to work for a scene the build does not list as well.
TEST(SceneBuilds, IndexNameAndReloadResolveInTheBuild) {
  BuildFixture f;
  EXPECT_EQ(f.build.flow(), "test");
  struct Row {
    LoadRequest request;
    const char* scene;
    int index;
  };
  // An index request leaves the name empty, and a name request leaves the index at 0. "MainMenu"
  // and "First" are other names for Menu and Level. The last row has to leave Level running,
  // because the reload below starts from it.
  const Row rows[] = {
      {{LoadRequest::Kind::Index, 0, {}}, "Menu", 0},      {{LoadRequest::Kind::Index, 1, {}}, "Level", 1},
      {{LoadRequest::Kind::Name, 0, "Menu"}, "Menu", 0},   {{LoadRequest::Kind::Name, 0, "MainMenu"}, "Menu", 0},
      {{LoadRequest::Kind::Name, 0, "First"}, "Level", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.scene);
    // loadNow gives back something true when it fails, so false means that the scene is loaded.
    ASSERT_FALSE(f.engine().loadNow(r.request));
    EXPECT_EQ(f.engine().scene()->name(), r.scene);
    EXPECT_EQ(f.engine().scene()->buildIndex(), r.index);
    EXPECT_EQ(f.engine().scene()->sourcePath(), f.build.at(r.index)->file.generic_string());
  }

  // A reload asked by the running scene builds it again from its build index...
  f.engine().scene()->reload();
  // A reload is a request, and the next frame carries it out.
  f.engine().frame(kFixedFrameSeconds);
  EXPECT_EQ(f.engine().scene()->name(), "Level");
  EXPECT_EQ(probe(*f.engine().scene(), "Level").begun, 1);  // a fresh scene, begun once

  // ...or from its file when it came from outside the build.
  std::string error;
  // Loaded past the build table with index -1, which stands for no place in the build. A reload of
  // this scene therefore cannot go by index and needs the source path, and both have to come out
  // of it unchanged.
  auto loose = f.loader.load("scenes/loose.json", -1, error);
  ASSERT_TRUE(loose) << error;
  f.engine().startScene(std::move(loose));
  Scene* before = f.engine().scene();
  before->reload();
  f.engine().frame(kFixedFrameSeconds);
  // The scene is fetched from the engine again, since the reload has put a new one in place of
  // `before`.
  ASSERT_NE(f.engine().scene(), nullptr);
  EXPECT_EQ(f.engine().scene()->name(), "Loose");
  EXPECT_EQ(f.engine().scene()->buildIndex(), -1);
  EXPECT_EQ(f.engine().scene()->sourcePath(), "scenes/loose.json");
}

// Three requests fail for different reasons: an index past the end, a name nobody has, and a scene
// that is listed but whose file has a fault. After each one the same Menu scene has to be running.
TEST(SceneBuilds, AFailedLoadKeepsTheRunningSceneAndSaysWhy) {
  BuildFixture f;
  ASSERT_FALSE(f.engine().loadNow({LoadRequest::Kind::Index, 0, {}}));
  Scene* menu = f.engine().scene();
  struct Row {
    LoadRequest request;
    const char* logged;
  };
  const Row rows[] = {
      {{LoadRequest::Kind::Index, 9, {}}, "the test build has no scene at index 9 (it has 0 to 2)"},
      {{LoadRequest::Kind::Name, 0, "Nowhere"}, "the test build has no scene named 'Nowhere' (it has Menu, MainMenu"},
      {{LoadRequest::Kind::Name, 0, "Broken"},
       "scenes/broken.json: /objects/0/parts/0/speed: expected a finite number"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.logged);
    // The request is carried out during the next frame, so there is no result to check here, and
    // the reason for a failure has to be looked for in the log.
    f.engine().requestLoad(r.request);  // as a script would, mid-game
    f.engine().frame(kFixedFrameSeconds);
    // Compares the pointer, so a fresh copy of Menu would not pass: the running scene must not
    // have been replaced at all.
    EXPECT_EQ(f.engine().scene(), menu);
    const auto& lines = f.host.log().lines();
    // Both parts have to be in the same line. The log also holds the errors from earlier rows, so
    // each row looks for its own text.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return contains(l, "ERROR SCENE: ") && contains(l, r.logged);
    }));
  }
  // The scene was not merely kept; its script is still active and enabled after three failed
  // loads.
  EXPECT_TRUE(probe(*menu, "Menu").activeAndEnabled());
}

// The rows cover a broken file, missing or empty required keys, a path that climbs out, a name
// shared by two scenes, and a key the format does not know. An alias counts as a name, so B may
// not use A's.
TEST(SceneBuilds, MalformedBuildFilesNameThePointer) {
  TempContent dir;
  struct Row {
    const char* text;
    const char* phrase;
  };
  const Row rows[] = {
      {R"({"flow": "bus", "scenes": [)", "not valid JSON"},
      {R"({"flow": "bus", "scenes": []})", "/scenes: expected an array of at least one scene"},
      {R"({"scenes": [{"name": "A", "file": "a.json"}]})", "/flow: expected the flow's name"},
      {R"({"flow": "bus", "scenes": [{"name": "A"}]})", "/scenes/0/file: expected the scene file"},
      {R"({"flow": "bus", "scenes": [{"name": "A", "file": "../a.json"}]})", "/scenes/0/file: expected a path inside"},
      {R"({"flow": "bus", "scenes": [{"name": "A", "file": "a.json"}, {"name": "B", "aliases": ["A"], "file": "b.json"}]})",
       "/scenes/1/aliases/0: the name 'A' is given to two scenes"},
      {R"({"flow": "bus", "scenes": [{"name": "A", "file": "a.json", "index": 3}]})", "/scenes/0/index: unknown key"},
  };
  fs::path file = dir.content() / "build.json";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    TempContent::write(file, r.text);
    std::string error;
    EXPECT_FALSE(BuildTable::load(file, error));
    // Build files are named in errors by the path they were opened with, unlike scene files, which
    // are named relative to the content folder.
    EXPECT_TRUE(contains(error, file.string() + ": ")) << error;
    EXPECT_TRUE(contains(error, r.phrase)) << error;
  }
}

// -- the real content, end to end ----------------------------------------------------------

struct ProcessResult {
  // The program's exit code, or -1 when it could not be started or did not end by exiting.
  int status;
  std::string out;
};

// Runs the program through the shell and waits for it to end. `args` goes into the command as it
// is, so a caller has to put quotes around paths. Error output is joined to normal output, so one
// text holds both for the tests to search.
ProcessResult runTerminus(const std::string& args) {
  std::string command = std::string("'") + TERMINUS_BINARY + "' " + args + " 2>&1";
  ProcessResult r{-1, {}};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  // Called after the output has been read to its end; the program could otherwise stall on a full
  // pipe while this side waits for it. The result is a wait status, not an exit code, so the next
  // line has to unpack it.
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(SceneContent, EveryBuildSceneLoads) {
  ProcessResult r = runTerminus("check-content");
  EXPECT_EQ(r.status, 0) << r.out;
  // The exit code alone would not show that scenes were really visited. This line proves that the
  // check got as far as index 3 of the jeep flow.
  EXPECT_TRUE(contains(r.out, "jeep 3 'JeepLevel'")) << r.out;
}

// Runs the program twice with the same profile folder. Each run serves 2 stops, so the total
// across runs is 2 after the first and 4 after the second, which it can reach just by reading what
// the first run saved.
TEST(SceneContent, TheDemoSceneExamplePlaysItsRouteAndKeepsItsCountInTheProfile) {
  TempContent dir;
  // The frame count has to be large enough for the whole route, because the first run is expected
  // to print "route done". The profile lies beside the temporary content folder, so it starts out
  // empty and is removed with it.
  std::string args = "--headless --verbose --scene scenes/demo.json --frames 720 --profile '" +
                     (dir.content().parent_path() / "profile").string() + "'";
  ProcessResult first = runTerminus(args);
  ASSERT_EQ(first.status, 0) << first.out;
  // These are looked for anywhere in the output; their order is not checked.
  for (const char* line : {"SCENE: loaded 'Demo'", "LOG: this is demo run 1", "nobody for Harbour Street, driving through",
                           "at Terminus", "doors open", "doors closed", "route done: 2 stops served, 2 in all runs"})
    EXPECT_TRUE(contains(first.out, line)) << line << " in:\n" << first.out;
  ProcessResult second = runTerminus(args);
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_TRUE(contains(second.out, "LOG: this is demo run 2")) << second.out;
  EXPECT_TRUE(contains(second.out, "2 stops served, 4 in all runs")) << second.out;
}

// Runs the demo command on small fixture flows with its usual driver and with the guide, and then
// with options it has to refuse. What is checked is the exit code and the story told in the
// output.
TEST(SceneContent, TheAttractDemoDrivesEachLevelAndTellsEveryStopAndLevel) {
  const fs::path fixtures = TERMINUS_TEST_FIXTURES;
  struct Case {
    const char* what;
    std::string args;
    // The cases expect 0 for a run that went well, 1 for a run in which a level failed or the
    // guide met a flow it could not play, and 2 for an option that was refused.
    int status;
    std::vector<std::string> lines;  // in this order
  };
  // A line may be just a piece of the output where the rest varies. "complete, " followed by "
  // left" skips over the time between them, which the test does not fix.
  const Case cases[] = {
      {"the bus flow: stops, then the level",
       "--content '" + (fixtures / "bus_flow").string() + "' --levels 1",
       0,
       {"demo: bus level 1: started", "demo: bus level 1: stop 1 \"Harbour Street\" served, held",
        "demo: bus level 1: complete, ", " left", "demo: jeep level 1: cannot be played",
        "demo: 1 level played, 1 complete"}},
      {"the jeep flow: checkpoints passed, then the level",
       "--content '" + (fixtures / "jeep_flow").string() + "' --levels 1",
       0,
       {"demo: bus level 1: cannot be played", "demo: jeep level 1: started", "passed \"Checkpoint 1\"",
        "passed \"Checkpoint 2\"", "passed \"Checkpoint 3\"", "demo: jeep level 1: complete, ",
        "demo: 1 level played, 1 complete"}},
      // No route in the fixture: the guide follows the straight arrow to the stops. The
      // jeep flow it cannot play fails the run.
      {"the guide at the wheel of the bus",
       "--content '" + (fixtures / "bus_flow").string() + "' --levels 1 --driver guide",
       1,
       {"demo: bus level 1: stop 1 \"Harbour Street\" served, held", "demo: bus level 1: complete, ",
        "demo: jeep level 1: cannot be played", "demo: 1 level played, 1 complete"}},
      // Level 2 of the fixture has no checkpoints to follow: its clock runs out.
      {"the guide at the wheel of the jeep",
       "--content '" + (fixtures / "jeep_flow").string() + "' --levels 1,2 --driver guide",
       1,
       {"passed \"Checkpoint 3\"", "demo: jeep level 1: complete, ", "demo: jeep level 2: failed: the clock ran out",
        "demo: 2 levels played, 1 complete"}},
      {"a driver that is neither", "--driver pilot", 2, {"--driver"}},
      {"levels that are not numbers", "--levels 1,x", 2, {"--levels"}},
      {"level 0", "--levels 0", 2, {"--levels"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so progress saved in one profile cannot change what a later case
    // plays.
    TempContent dir;
    ProcessResult r =
        runTerminus("demo --headless " + c.args + " --profile '" + (dir.content().parent_path() / "profile").string() + "'");
    EXPECT_EQ(r.status, c.status) << r.out;
    size_t at = 0;
    for (const std::string& line : c.lines) {
      // The search starts where the last match ended, which is what checks the order: a text that
      // appears just before that point is not found. When one is missing, `at` stays where it was,
      // so the texts after it are still looked for and the report shows each gap.
      size_t found = r.out.find(line, at);
      EXPECT_NE(found, std::string::npos) << line << " (in order) in:\n" << r.out;
      if (found != std::string::npos) at = found + line.size();
    }
  }
}

}  // namespace
