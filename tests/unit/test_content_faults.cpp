// Content faults: missing content gives inert values, is logged once per scene load,
// script instance and hook, and never stops the frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/memory_prefs_store.h"
#include "engine/playtest/state_dump.h"
#include "engine/scene_loader.h"
#include "engine_test_support.h"
#include "game/register_game.h"
#include "temp_folder.h"

using namespace terminus;
using namespace terminus::test;

namespace {

class Careless : public SceneScript {
 public:
  ObjectRef missing;
  Array<ObjectRef> passengers;
  int frames = 0;
  bool throwing = false;

  void onFrame() override {
    ++frames;
    missing->setActive(true);              // null reference
    passengers[3]->setPosition({1, 2, 3});  // past the end
    object().child(5).setActive(false);    // no such child
    int n = object().part<Careless>().frames;  // present: no fault
    (void)n;
    if (throwing) throw std::runtime_error("boom");
  }
  TimedSequence lateFault() {
    co_await wait(0.1);
    findWithTag("NoSuchTag")->setActive(false);
  }
  void onBegin() override { start(lateFault()); }
};

size_t countLines(const Logger& log, const std::string& needle) {
  return size_t(std::count_if(log.lines().begin(), log.lines().end(),
                              [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
}

TEST(ContentFaults, InertValuesLoggedOncePerSceneLoadScriptAndHook) {
  EngineFixture f;
  f.host.log().setQuiet(true);
  f.host.registry().add<Careless>("Careless");
  auto& a = f.add<Careless>(f.object("A"));
  auto& b = f.add<Careless>(f.object("B"));
  b.throwing = true;
  f.start();
  f.frames(30);
  EXPECT_EQ(a.frames, 30);  // the loop went on for both, thrower included
  EXPECT_EQ(b.frames, 30);
  const Logger& log = f.host.log();
  // Once per script instance and place: onFrame, and the sequence that follows up the
  // failed tag lookup with the null reference it got.
  EXPECT_EQ(countLines(log, "null object reference"), 4u);
  EXPECT_EQ(countLines(log, "index 3 outside an array of 0"), 2u);
  EXPECT_EQ(countLines(log, "child 5 of"), 2u);
  EXPECT_EQ(countLines(log, "threw: boom"), 1u);
  EXPECT_EQ(countLines(log, "no active object tagged 'NoSuchTag'"), 2u);
  // The location names the scene, the object, the script and the hook or sequence.
  EXPECT_EQ(countLines(log, "scene 'test', object 'A', script Careless, in onFrame"), 3u);
  EXPECT_EQ(countLines(log, "object 'B', script Careless, in Careless::lateFault"), 2u);

  // A new load may log each fault once again.
  auto again = f.engine().newScene("again");
  again->add<Careless>(again->create("A"));
  f.engine().startScene(std::move(again));
  f.frames(5);  // onFrame only: the sequence is not due yet
  EXPECT_EQ(countLines(log, "null object reference"), 5u);
}

}  // namespace

namespace {

class Helper : public SceneScript {
 public:
  int calls = 0;
  void touch() {
    ++calls;
    prefs().set("Touched", 1);
    time().setTimeScale(0.5);
    scene().load(1);
  }
};

class Faulty : public SceneScript {
 public:
  ObjectRef a, b;
  PartRef<Helper> helper;
  void onFrame() override {
    a->setPosition(b->position() + Vec3{1, 0, 0});  // two missing objects in one expression
    helper->touch();                                 // a missing script that reaches the engine
  }
  void Boom() { throw std::runtime_error("delayed boom"); }
  void onBegin() override { invoke("Boom", 0.1); }
};

TEST(ContentFaults, MissingObjectsAndScriptsInOneStepReachNothingAndCrashNothing) {
  EngineFixture f;
  f.host.log().setQuiet(true);
  f.host.registry().add<Faulty>("Faulty").method("Boom", &Faulty::Boom);
  f.add<Faulty>(f.object("F"));
  f.start();
  f.frames(30);
  // The inert script's writes went nowhere: not the store, the time scale or a load.
  EXPECT_FALSE(f.host.prefs().has("Touched"));
  EXPECT_EQ(f.engine().clock().timeScale(), 1.0);
  EXPECT_EQ(f.engine().scene()->name(), "test");
  // The delayed call's throw stayed inside its call.
  EXPECT_EQ(countLines(f.host.log(), "in Boom: threw: delayed boom"), 1u);
}

}  // namespace

// -- a faulting script in a real scene -------------------------------------------------------

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Faults at every turn, in its hooks and in its sequences, and never touches anything real:
// whatever it does lands on inert values.
class Wrecker : public SceneScript {
 public:
  ObjectRef missing;  // never set in the scene
  Array<ObjectRef> none;
  int64_t frames = 0, loops = 0;

  void onBegin() override {
    start(keepFaulting());
    start(giveUp());
  }
  void onFrame() override {
    ++frames;
    missing->setPosition({1, 2, 3});  // a null reference
    none[2]->setActive(false);        // past the end of an array
    if (frames % 100 == 0) throw std::runtime_error("every hundredth frame");
  }
  TimedSequence keepFaulting() {
    for (;;) {
      co_await wait(0.25);
      ++loops;
      missing->setActive(false);
    }
  }
  TimedSequence giveUp() {
    co_await wait(1);
    throw std::runtime_error("a sequence gave up");
  }
};

void registerWithWrecker(Registry& r) {
  registerGame(r);
  r.add<Wrecker>("Wrecker").field("missing", &Wrecker::missing).field("none", &Wrecker::none);
}

struct Played {
  json state;  // the dump, without the faults and without the Wrecker's own object
  std::vector<std::string> faults;
  int64_t wreckerFrames = 0, wreckerLoops = 0;
};

/// `frames` frames of `scene` (in the content folder `root`), as the game runs them headless.
Played play(const fs::path& root, const std::string& scene, int frames) {
  auto owned = std::make_unique<MemoryPrefsStore>();
  MemoryPrefsStore* saved = owned.get();
  Host host{HostOptions{.prefs = std::move(owned), .registerGame = registerWithWrecker}};
  host.log().setQuiet(true);
  host.registry().resetShared();
  if (fs::exists(root / "assets.json")) {
    auto error = host.engine().assets().loadManifest(root / "assets.json");
    EXPECT_FALSE(error) << *error;
  }
  SceneLoader loader(host.engine(), root);
  std::string error;
  auto loaded = loader.load(scene, -1, error);
  EXPECT_TRUE(loaded) << error;
  if (!loaded) return {};
  host.engine().startScene(std::move(loaded));
  FrameLoop(host.engine()).run(uint64_t(frames));

  Played r;
  if (SceneObject* o = host.engine().scene()->find("Wrecker")) {
    r.wreckerFrames = o->part<Wrecker>().frames;
    r.wreckerLoops = o->part<Wrecker>().loops;
  }
  playtest::StoreEntries store(saved->values().begin(), saved->values().end());
  json dump = json::parse(playtest::dumpState({host.engine(), host.prefs(), host.log()}, store));
  r.faults = dump["faults"].get<std::vector<std::string>>();
  dump.erase("faults");
  auto& objects = dump["objects"];
  for (auto it = objects.begin(); it != objects.end();)
    it = (*it)["path"] == "Wrecker" ? objects.erase(it) : it + 1;
  r.state = std::move(dump);
  return r;
}

TEST(ContentFaults, AScriptThatFaultsEveryFrameLeavesTheRestOfTheSceneAsIfItWereNotThere) {
  struct Case {
    const char* what;
    fs::path folder;    // copied: the scene gets a faulting twin beside it
    const char* scene;  // relative to the folder
  };
  const Case cases[] = {
      {"the demo route", TERMINUS_SOURCE_CONTENT, "scenes/demo.json"},
      {"a bus level with passengers, traffic and physics", fs::path(TERMINUS_TEST_FIXTURES) / "route",
       "bus_route.json"},
  };
  constexpr int kFrames = 10'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir("terminus-isolation");
    fs::path root = dir.path / "content";
    fs::copy(c.folder, root, fs::copy_options::recursive);
    json scene = json::parse(std::ifstream(root / c.scene));
    scene["objects"].push_back({{"name", "Wrecker"}, {"parts", {{{"kind", "Wrecker"}}}}});
    fs::path twin = fs::path(c.scene).replace_filename("wrecked.json");
    std::ofstream(root / twin) << scene.dump(2);

    Played clean = play(root, c.scene, kFrames);
    Played wrecked = play(root, twin.string(), kFrames);
    // Every frame ran, the faulting script's own sequence included.
    EXPECT_EQ(wrecked.wreckerFrames, kFrames);
    EXPECT_EQ(wrecked.wreckerLoops, kFrames / 15);  // a wait of 0.25 s is 15 frames
    json differences = json::diff(clean.state, wrecked.state);
    EXPECT_TRUE(differences.empty()) << "the faults reached the rest of the scene: "
                                     << differences.dump().substr(0, 2000);
    // One line per place: the hook's three faults, the loop's, and the sequence that threw.
    std::vector<std::string> extra;
    for (const auto& f : wrecked.faults)
      if (std::find(clean.faults.begin(), clean.faults.end(), f) == clean.faults.end()) extra.push_back(f);
    const std::vector<std::string> expected = {"in onFrame: null object reference",
                                               "in onFrame: index 2 outside an array of 0",
                                               "in onFrame: threw: every hundredth frame",
                                               "in Wrecker::keepFaulting: null object reference",
                                               "in Wrecker::giveUp: a sequence step threw; the run ends there"};
    ASSERT_EQ(extra.size(), expected.size()) << ::testing::PrintToString(extra);
    for (const auto& e : expected)
      EXPECT_EQ(std::count_if(extra.begin(), extra.end(),
                              [&](const std::string& f) { return f.find(e) != std::string::npos; }),
                1)
          << e << " in " << ::testing::PrintToString(extra);
  }
}

}  // namespace
