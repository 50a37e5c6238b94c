// The kits' parts refuse bad scene values before a scene exists (the loader runs these checks).
#include <functional>
#include <memory>

#include "platform/anim_controller.h"
#include "platform/camera.h"
#include "platform/chase_camera.h"
#include "platform/path_mover.h"
#include "platform/waypoint_path.h"
#include "test_kits_fixture.h"

using namespace terminus;
using namespace terminus::test;

namespace {

// One row per check. The cast inside spoil is unchecked, so it must name the same type as the
// row's kind string.
struct Case {
  const char* kind;
  std::function<void(Part&)> spoil;  // null: the defaults, which must pass
  const char* error;                 // the start of the message; null: it passes
};

// Each kind is first tried with its defaults, or with one valid rule for AnimController, so a
// refusal in another row comes from the value that row spoils.
TEST(KitValidation, BadValuesAreRefusedNamingTheField) {
  const Case cases[] = {
      {"WaypointPath", nullptr, nullptr},
      {"WaypointPath", [](Part& p) { static_cast<WaypointPath&>(p).points.push_back({0, NAN, 0}); }, "points[0]:"},
      {"PathMover", nullptr, nullptr},
      {"PathMover", [](Part& p) { static_cast<PathMover&>(p).speed = -1; }, "speed:"},
      {"PathMover", [](Part& p) { static_cast<PathMover&>(p).speed = INFINITY; }, "speed:"},
      {"AnimController", [](Part& p) { static_cast<AnimController&>(p).rules.push_back("Open -> Leaf turn 0 90 0"); },
       nullptr},
      {"AnimController",
       [](Part& p) {
         auto& a = static_cast<AnimController&>(p);
         a.rules.push_back("Open -> Leaf turn 0 90 0");
         // A good rule comes first to show that the index names the offending one. The text has 22
         // characters, so column 23 is just past its end, where the third number is missing.
         a.rules.push_back("Close -> Leaf turn 0 0");
       },
       "rules[1]: column 23: expected three numbers after 'turn'"},
      {"Camera", nullptr, nullptr},
      {"Camera", [](Part& p) { static_cast<Camera&>(p).fieldOfView = 0; }, "fieldOfView:"},
      {"Camera", [](Part& p) { static_cast<Camera&>(p).farClip = 0.1f; }, "farClip:"},
      {"Camera", [](Part& p) { static_cast<Camera&>(p).nearClip = NAN; }, "nearClip:"},
      {"ChaseCamera", nullptr, nullptr},
      {"ChaseCamera", [](Part& p) { static_cast<ChaseCamera&>(p).distance = NAN; }, "distance:"},
      {"ChaseCamera", [](Part& p) { static_cast<ChaseCamera&>(p).height = INFINITY; }, "height:"},
      {"ChaseCamera", [](Part& p) { static_cast<ChaseCamera&>(p).heightDamping = -2; }, "heightDamping:"},
  };
  // The check needs only the registered kinds, so the host is made without kits and no scene is
  // built.
  Host host{HostOptions{.withKits = false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " expecting " << (c.error ? c.error : "no error"));
    const KindInfo* kind = host.registry().find(c.kind);
    ASSERT_TRUE(kind);
    // A fresh part for every row, attached to no object, so one row's bad value cannot leak into
    // the next.
    std::unique_ptr<Part> part = kind->create();
    if (c.spoil) c.spoil(*part);
    auto error = kind->checkValues(*part);
    if (!c.error) {
      // The message is streamed only when the expectation fails, which is when there is an error
      // to dereference.
      EXPECT_FALSE(error) << *error;
    } else {
      ASSERT_TRUE(error);
      // Searching backwards from position 0 can match only at the start, so this is a prefix test:
      // the field name must open the message.
      EXPECT_EQ(error->rfind(c.error, 0), 0u) << *error;
    }
  }
}

}  // namespace
