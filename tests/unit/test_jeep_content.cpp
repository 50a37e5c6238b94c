// What the jeep flow's scripts need of their scenes: the fixture content folder passes
// `terminus check-content`, and each thing a level designer may get wrong in it is found,
// once, on the part that needs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/content_check.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"
#include "menus/lockmanager.h"
#include "menus/nexttolevelselection.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/sound_source.h"
#include "play/cenable.h"
#include "play/checkpoint.h"
#include "play/finish.h"
#include "play/levelfail.h"
#include "run_terminus.h"
#include "temp_folder.h"

using namespace terminus;
using namespace terminus::test;

namespace {

namespace fs = std::filesystem;
// Proves that the jeep flow's content rules accept the fixture scenes and catch one mistake at a
// time. The first test runs the whole command on the folder; the second loads a scene in a fresh
// host, confirms that it has no findings, spoils it in memory and expects exactly one finding. The
// fixture files are not changed by the second test, so a row describes its mistake entirely in its
// spoil function.
const fs::path kFixture = fs::path(TERMINUS_TEST_FIXTURES) / "jeep_flow";

// A missing path is recorded as a failure and answered with an inert part, so the caller still
// gets a valid reference to write to. ASSERT_NE can't be used here because it returns void, and
// this function returns a reference.
template <class T>
T& partOn(Scene& scene, const char* path) {
  SceneObject* o = scene.find(path);
  EXPECT_NE(o, nullptr) << path;
  return o ? o->part<T>() : inertPart<T>();
}

}  // namespace

// Goes through the command line rather than the rule function, so exit code 0 covers the command's
// own handling of the folder too. Its output is printed if the check fails.
TEST(JeepContent, TheFixtureFolderPassesTheContentCheck) {
  TempFolder dir;
  RunResult r = runTerminus("check-content --content " + quoted(kFixture.string()), dir.path);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST(JeepContent, EachMistakeIsFoundOnThePartThatNeedsIt) {
  // One mistake and the finding it must give. The object and kind name the part whose need is
  // broken, which is often not the object that was changed: showing Jeep3 is reported on Manager.
  struct Case {
    const char* scene;
    std::function<void(Scene&)> spoil;
    const char* object;
    const char* kind;
    const char* message;  // the start of the finding's message
  };
  // Paths and entry numbers follow the fixture scenes, so renaming or reordering objects there
  // means changing the rows here. Entries count from 0 while names may count from 1: Levels/Level2
  // is entry 1 and Spawns/Spawn5 is entry 4, but Jeeps/Jeep3 is entry 3. Checkpoint numbers count
  // from 1, so CP2 is number 2.
  const Case cases[] = {
      {"jeep_level.json", [](Scene& s) { s.find("Jeeps/Jeep3")->setActive(true); }, "Manager", "levelmanagar1",
       "Jeeps: entry 3 'Jeeps/Jeep3' must start hidden"},
      {"jeep_level.json", [](Scene& s) { s.find("Levels/Level2")->setActive(true); }, "Manager", "levelmanagar1",
       "levels: entry 1 'Levels/Level2' must start hidden"},
      {"jeep_level.json", [](Scene& s) { s.find("Levels/Level1/Checkpoints/CP2")->setActive(true); },
       "Levels/Level1/Checkpoints/CP1", "checkpoint", "NextcheckPoint: 'Levels/Level1/Checkpoints/CP2' must start hidden"},
      {"jeep_level.json",
       [](Scene& s) {
         // The sound is added to the checkpoint's own object, which shows that the object itself
         // counts as being inside the object.
         SceneObject& cp = *s.find("Levels/Level1/Checkpoints/CP1");
         cp.part<checkpoint>().Song = s.add<SoundSource>(cp);
       },
       "Levels/Level1/Checkpoints/CP1", "checkpoint", "Song: 'Levels/Level1/Checkpoints/CP1' is inside the object"},
      {"jeep_level.json", [](Scene& s) { partOn<RigidBody>(s, "Levels/Level1/Rock").kinematic = false; },
       "Levels/Level1/DropZone", "drop", "rocktro: its RigidBody must start kinematic"},
      {"jeep_level.json",
       [](Scene& s) { partOn<finish>(s, "Levels/Level1/Finish").timer = s.find("Levels/Level1"); },
       "Levels/Level1/Finish", "finish", "timer: the line sits inside the clock it hides"},
      // Each level's course: a finish, a fail volume, the chain in order, the spawn point on
      // the ground, and no Cenable where it would skip a level.
      {"jeep_level.json", [](Scene& s) { partOn<finish>(s, "Levels/Level1/Finish").setEnabled(false); }, "Manager",
       "levelmanagar1", "levels: entry 0 'Levels/Level1' holds no finish line"},
      {"jeep_level.json", [](Scene& s) { partOn<levelfail>(s, "Levels/Level2/FailZone").setEnabled(false); },
       "Manager", "levelmanagar1", "levels: entry 1 'Levels/Level2' holds no fail volume"},
      {"jeep_level.json", [](Scene& s) { partOn<checkpoint>(s, "Levels/Level1/Checkpoints/CP2").value = 5; },
       "Manager", "levelmanagar1",
       "levels: entry 0 'Levels/Level1': checkpoint 'Levels/Level1/Checkpoints/CP2' writes 5, but it is number 2"},
      {"jeep_level.json",
       [](Scene& s) { partOn<checkpoint>(s, "Levels/Level1/Checkpoints/CP3").NextcheckPoint = s.find("Levels/Level1/Rock"); },
       "Manager", "levelmanagar1",
       "levels: entry 0 'Levels/Level1': the last checkpoint 'Levels/Level1/Checkpoints/CP3' shows 'Levels/Level1/Rock'"},
      {"jeep_level.json", [](Scene& s) { s.find("Spawns/Spawn5")->setPosition({160, 4, 0}); }, "Manager",
       "levelmanagar1", "levelspos1: entry 4 'Spawns/Spawn5' stands 4.00 m above the ground"},
      {"jeep_level.json",
       [](Scene& s) { s.add<Cenable>(*s.find("Levels/Level2/Finish")).img = s.find("Levels/Level2/Celebration"); },
       "Manager", "levelmanagar1",
       "levels: entry 1 'Levels/Level2': 'Levels/Level2/Finish' carries Cenable, which raises the level number to 3"},
      {"vehicle_shop.json", [](Scene& s) { s.find("Showroom/Vehicle2")->setActive(true); }, "Shop", "RotateBus",
       "vehicles: entry 2 'Showroom/Vehicle2' must start hidden"},
      {"level_selection.json",
       [](Scene& s) { partOn<lockmanager>(s, "Locks").locks[4] = s.find("Canvas/Loading"); }, "Locks", "lockmanager",
       "locks: entry 4 'Canvas/Loading' must carry a UiButton"},
      {"main_menu.json",
       [](Scene& s) { partOn<nexttolevelselection>(s, "Menu/NextToSelection").mainmeue = s.find("Menu"); },
       "Menu/NextToSelection", "nexttolevelselection", "mainmeue: the script sits inside the panel that play hides"},
  };
  // The host and the scene are rebuilt for each row, so one row's damage can't add findings to the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + ": " + c.message);
    // The rules need the game's registered scripts but no running kits; no frame is run in this
    // test.
    Host host{HostOptions{.withKits = false, .registerGame = registerGame}};
    host.log().setQuiet(true);
    // The manifest comes before the scene, in the same order as a normal load, and a value
    // returned here is an error.
    ASSERT_FALSE(host.engine().assets().loadManifest(kFixture / "assets.json").has_value());
    SceneLoader loader(host.engine(), kFixture);
    std::string error;
    auto scene = loader.load(fs::path("scenes") / c.scene, 0, error);
    ASSERT_TRUE(scene) << error;
    // Without this clean start, a finding the scene already had could pass for the one that the
    // row is meant to cause.
    ASSERT_TRUE(checkContentRules(*scene, host.registry()).empty());

    c.spoil(*scene);
    auto findings = checkContentRules(*scene, host.registry());
    // Exactly one: a mistake reported twice, or one that sets off a second rule, fails the row. It
    // is an ASSERT because the checks below read findings[0].
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].objectPath, c.object);
    EXPECT_EQ(findings[0].kind, c.kind);
    // rfind from position 0 finds the text only at the very start, so this is a prefix test. The
    // rest of a message may be reworded without breaking the row.
    EXPECT_EQ(findings[0].message.rfind(c.message, 0), 0u) << findings[0].message;
  }
}
