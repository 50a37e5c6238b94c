// The shipped bus level against the bus build's own rules (game/bus_build_rules.h): as it
// is it has no problem, and each thing a level designer may get wrong in a level tree is
// found once, naming the object.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/host.h"
#include "engine/scene_loader.h"
#include "game/bus_build_rules.h"
#include "game/register_game.h"
#include "platform/autopilot_route.h"
#include "platform/scene.h"

using namespace terminus;

namespace {

const std::filesystem::path kContent = TERMINUS_SOURCE_CONTENT;

// Every case loads the scene afresh, spoils one thing and runs the rules, so no mistake carries
// over into the next case.
TEST(BusContent, EachMistakeInALevelTreeIsFound) {
  struct Case {
    const char* spoil;  // what the case does to the scene
    std::function<void(Scene&)> apply;
    // Matched as a prefix, so a message may go on after this text.
    const char* finding;  // the start of the one problem found; null: none
  };
  // Most cases retag or rename an object instead of removing it, so the rest of the tree stays as
  // shipped. The paths must exist in the scene, since the result of find() is dereferenced at
  // once.
  const Case cases[] = {
      {"as it is", [](Scene&) {}, nullptr},
      {"level 7 without its Pick_3", [](Scene& s) { s.find("Levels/Level_7/World/Stops/Pick_3")->setTag("Stop"); },
       "Levels/Level_7: level 7 has a third group of passengers and needs a stop tagged \"Pick_3\""},
      {"level 1 without an end", [](Scene& s) { s.find("Levels/Level_1/World/Stops/FinalDrop")->setTag("Stop"); },
       "Levels/Level_1: level 1 needs a stop tagged \"Final\" or \"FinalDrop\""},
      {"a Drop_2 on a level of three", [](Scene& s) { s.find("Levels/Level_2/World/Stops/Drop")->setTag("Drop_2"); },
       "Levels/Level_2: level 2 has 3 passengers; its \"Drop_2\" would bring out passengers 3 and 4"},
      {"a passenger named as another",
       [](Scene& s) { s.find("Levels/Level_4/World/Passengers/Female_Parabole_A")->setName("Model_Girl"); },
       "Levels/Level_4/World/Passengers/Model_Girl: passenger 4 must be named \"Female_Parabole_A\""},
      {"a passenger missing",
       [](Scene& s) { s.find("Levels/Level_19/World/Passengers/Boy_Parabole_A")->setTag("Untagged"); },
       "Levels/Level_19: level 19 has 9 passengers and needs one tagged \"Passenger_9\""},
      {"no traffic paths", [](Scene& s) { s.find("Levels/Level_9/World/PathManager")->setTag("Untagged"); },
       "Levels/Level_9: level 9 needs an object tagged \"PathManager\""},
      {"a route that passes a stop by",
       [](Scene& s) {
         // Taken by reference, so the assignment below changes the route in the loaded scene.
         auto& route = s.find("Levels/Level_12/World/Route")->part<AutopilotRoute>();
         // Keeps the stops at index 0 and 2 and leaves out index 1; Drop then has no route stop
         // within 12 m.
         route.stops = Array<int32_t>{route.stops[0], route.stops[2]};
       },
       "Levels/Level_12/World/Stops/Drop: no stop of the level's AutopilotRoute comes within 12 m of it"},
  };
  // Declared before the loader, which is built on this host's engine, so the host is destroyed
  // after it.
  Host host{HostOptions{.registerGame = registerGame}};
  host.log().setQuiet(true);
  // loadManifest returns an error when it fails, so false means it loaded.
  ASSERT_FALSE(host.engine().assets().loadManifest(kContent / "assets.json"));
  SceneLoader loader(host.engine(), kContent);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spoil);
    std::string error;
    auto scene = loader.load("scenes/bus_level.json", 1, error);
    ASSERT_TRUE(scene) << error;
    c.apply(*scene);
    auto problems = busLevelProblems(*scene);
    if (!c.finding) {
      // The message is evaluated only when the check fails, and then the list has a front element.
      EXPECT_TRUE(problems.empty()) << problems.front();
      continue;
    }
    // Exactly one: a mistake reported twice, or one that also trips another rule, fails the case.
    ASSERT_EQ(problems.size(), 1u) << problems.front();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(problems[0].rfind(c.finding, 0), 0u) << problems[0];
  }
}

}  // namespace
