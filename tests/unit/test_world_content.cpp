// What the world's and the screens' scripts need of their scenes: the fixture content
// folders pass `terminus check-content`, and a traffic sensor or a rain volume put where it
// cannot work is reported with the object and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/content_check.h"
#include "engine/host.h"
#include "game/register_game.h"
#include "platform/box_collider.h"
#include "platform/path_mover.h"
#include "platform/rigid_body.h"
#include "platform/trigger_volume.h"
#include "run_terminus.h"
#include "temp_folder.h"
#include "world/new_traffic.h"
#include "world/rainstop.h"

namespace fs = std::filesystem;

namespace terminus::test {
namespace {

// Whole fixture folders go through the `check-content` command here and are judged by exit code,
// while the test below builds small scenes in memory and compares the exact findings.
TEST(WorldContent, TheFixtureFoldersPassTheContentCheck) {
  for (const char* folder : {"world", "screens"}) {
    SCOPED_TRACE(folder);
    TempFolder dir;
    RunResult r = runTerminus("check-content --content " + quoted((fs::path(TERMINUS_TEST_FIXTURES) / folder).string()),
                              dir.path);
    // The command's output is added to the failure message, so a failing run shows what was found.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }
}

/// "Path: Kind.field: message" for each finding.
std::vector<std::string> findings(const std::function<void(Scene&)>& build) {
  // No kits are needed: the scene is built and checked but never started. The game's kinds are
  // registered so that their rules can be looked up in the registry.
  Host host{HostOptions{.withKits = false, .registerGame = registerGame}};
  host.log().setQuiet(true);
  auto scene = host.engine().newScene("misplaced");
  build(*scene);
  std::vector<std::string> out;
  for (const auto& f : checkContentRules(*scene, host.registry()))
    out.push_back(f.objectPath + ": " + f.kind + (f.field.empty() ? "" : "." + f.field) + ": " + f.message);
  return out;
}

// Each case builds one scene and lists its findings in full; an empty list means the scene must
// pass without any.
TEST(WorldContent, ASensorOrARainVolumePutWhereItCannotWorkIsReported) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> build;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a sensor on its own, without a volume or a horn",
       [](Scene& s) { s.add<NewTraffic>(s.create("Sensor")); },
       {"Sensor: NewTraffic.hornSound: is not set", "Sensor: NewTraffic: 'Sensor' must carry a TriggerVolume",
        "Sensor: NewTraffic: 'Sensor' must be a child of its traffic vehicle, which carries the PathMover"}},
      {"a sensor under something that is not a traffic vehicle",
       [](Scene& s) {
         // The sensor has its volume and horn here, so what remains is about the parent: tag,
         // PathMover, RigidBody and BoxCollider. A sensor with no parent gets a single finding
         // instead of these four.
         SceneObject& sensor = s.create("Sensor", &s.create("Lamp"));
         s.add<TriggerVolume>(sensor);
         s.add<NewTraffic>(sensor).hornSound = s.add<SoundSource>(sensor);
       },
       {"Lamp/Sensor: NewTraffic: the vehicle 'Lamp' must be tagged \"Traffic\", is tagged \"\"",
        "Lamp/Sensor: NewTraffic: the vehicle 'Lamp' must carry a PathMover",
        "Lamp/Sensor: NewTraffic: the vehicle 'Lamp' must carry a RigidBody",
        "Lamp/Sensor: NewTraffic: the vehicle 'Lamp' must carry a BoxCollider"}},
      {"a sensor as the scenes build it",
       [](Scene& s) {
         // The car carries the tag and the three parts that the lamp above lacks, and the sensor
         // its volume and horn, so nothing is left to report.
         SceneObject& car = s.create("Car");
         car.setTag("Traffic");
         s.add<RigidBody>(car).kinematic = true;
         s.add<BoxCollider>(car);
         s.add<PathMover>(car);
         SceneObject& sensor = s.create("Sensor", &car);
         s.add<TriggerVolume>(sensor);
         s.add<NewTraffic>(sensor).hornSound = s.add<SoundSource>(sensor);
       },
       {}},
      {"a rain switch without a volume to drive through",
       [](Scene& s) { s.add<rainstop>(s.create("Zone")).rainstopp = s.create("Rain"); },
       {"Zone: rainstop: 'Zone' must carry a TriggerVolume"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whole lists are compared in order, so an extra finding, a reworded message or a changed
    // order of the rules fails the case.
    EXPECT_EQ(findings(c.build), c.expected);
  }
}

}  // namespace
}  // namespace terminus::test
