// Content rules as a level designer meets them: a script declares what its scene must hold
// where it is registered, the content check finds each thing missing with the object's path
// and the field, and `terminus check-content` prints it and fails. Also: a name registered
// twice is refused at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content_check.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "platform/registry.h"
#include "platform/scene_script.h"
#include "platform/waypoint_path.h"

#include "run_terminus.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace terminus::test {
namespace {

const fs::path kFixtures = fs::path(TERMINUS_TEST_FIXTURES) / "content_rules";

// A script that needs a driver tagged "Player", three seats, and two lanes found by tag.
struct Keeper : SceneScript {
  ObjectRef driver;
  Array<ObjectRef> seats;
};

void registerKeeper(Registry& r) {
  r.add<Keeper>("Keeper")
      .field("driver", &Keeper::driver, rules::required, rules::tagged("Player"))
      .field("seats", &Keeper::seats, rules::atLeast(3))
      .needsTagged("Lanes", rules::children(2), rules::eachChildCarries<WaypointPath>());
}

std::vector<ContentFinding> findingsIn(const char* sceneFile) {
  Host host{HostOptions{.withKits = false, .registerGame = registerKeeper}};
  host.log().setQuiet(true);
  SceneLoader loader(host.engine(), kFixtures);
  std::string error;
  auto scene = loader.load(fs::path("scenes") / sceneFile, 0, error);
  EXPECT_TRUE(scene) << error;
  if (!scene) return {};
  return checkContentRules(*scene, host.registry());
}

TEST(ContentRules, EachMissingThingIsFoundWithTheObjectAndTheField) {
  struct Case {
    const char* scene;
    const char* field;    // empty: a rule of the kind
    const char* message;  // null: the scene holds everything
  };
  const Case cases[] = {
      {"complete.json", "", nullptr},
      {"missing_field.json", "driver", "is not set"},
      {"short_array.json", "seats", "needs at least 3 entries, has 1"},
      {"wrong_tag.json", "driver", "'Driver' must be tagged \"Player\", is tagged \"Traffic\""},
      {"no_lanes.json", "", "the scene must hold an object tagged \"Lanes\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    auto findings = findingsIn(c.scene);
    if (!c.message) {
      EXPECT_TRUE(findings.empty()) << findings.front().message;
      continue;
    }
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].objectPath, "Keeper");
    EXPECT_EQ(findings[0].kind, "Keeper");
    EXPECT_EQ(findings[0].field, c.field);
    EXPECT_EQ(findings[0].message, c.message);
  }
}

TEST(ContentRules, CheckContentPrintsEachFindingWithSceneObjectAndFieldAndFails) {
  TempFolder dir;
  RunResult r = runTerminus("check-content --content " + quoted((kFixtures / "check").string()), dir.path);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("bus 0 'Seats' (scenes/seats.json): Bus/Seat: PassengerSitting.passengers: needs at least 17 "
                       "entries, has 3"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("1 content rule failed"), std::string::npos) << r.err;
}

TEST(Registration, ANameTakenTwiceIsRefusedAtStartUp) {
  Registry r;
  r.add<Keeper>("Keeper");
  EXPECT_THROW(r.add<Keeper>("Keeper"), RegistrationError);
  static int32_t value = 0;
  r.shared("Keeper.count", &value);
  EXPECT_THROW(r.shared("Keeper.count", &value), RegistrationError);
  // A game that registers an engine part's name again never gets a Host.
  auto clash = [](Registry& reg) { reg.add<Keeper>("PathMover"); };
  EXPECT_THROW(Host(HostOptions{.withKits = false, .registerGame = clash}), RegistrationError);
}

}  // namespace
}  // namespace terminus::test
