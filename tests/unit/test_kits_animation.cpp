// Animation controllers: rules chosen by parameters, poses blended in scaled time.
#include <vector>

#include "platform/anim_controller.h"
#include "test_kits_fixture.h"

using namespace terminus;
using namespace terminus::test;

namespace {

// Tests animation rules from their text to the pose seen on screen objects. Parser tests feed rule
// strings straight to parseAnimRule; controller tests build a door with one leaf, set parameters,
// step frames and measure the leaf. Thirty frames make half a second, the blend time of the
// default rules, so 15 frames land halfway. Parameters choose a rule by its place in the list,
// which makes the order of the rules part of what is tested.
struct Door : KitFixture {
  SceneObject& frame = object("Door");
  // Must stay below frame: members are initialised in the order they are declared, and the leaf
  // takes frame as its parent.
  SceneObject& leaf = object("Leaf", {1, 0, 0}, &frame);
  AnimController& anim = add<AnimController>(frame);

  explicit Door(std::vector<std::string> rules = {"DoorOpen -> Leaf turn 0 90 0 over 0.5",
                                                  "DoorClose -> Leaf turn 0 0 0 over 0.5"}) {
    for (auto& r : rules) anim.rules.push_back(r);
  }
};

// Compares rotations by the angle between them, because different Euler triples can describe the
// same turn. The Euler values are printed just for reading a failure.
void expectTurned(const SceneObject& o, Vec3 euler) {
  EXPECT_LT(angleBetween(o.localRotation(), Quat::fromEuler(euler)), 0.05f)
      << "turned " << o.localEulerAngles().x << " " << o.localEulerAngles().y << " " << o.localEulerAngles().z;
}

TEST(AnimRules, ParseConditionsPosesAndBlend) {
  AnimRule r;
  // In a rule, & joins conditions and ! asks for false; a comma adds another target to the same
  // pose. The result is therefore one pose with two targets, Body and Legs/L.
  ASSERT_FALSE(parseAnimRule("SittingExit & !WalkBack -> Body at 0 -0.4 0.1 turn 0 180 0, Legs/L turn 90 0 0 over 0.3", r));
  ASSERT_EQ(r.when.size(), 2u);
  EXPECT_EQ(r.when[1].parameter, "WalkBack");
  EXPECT_FALSE(r.when[1].value);
  ASSERT_EQ(r.poses.size(), 1u);
  ASSERT_EQ(r.poses[0].size(), 2u);
  EXPECT_EQ(*r.poses[0][0].position, (Vec3{0, -0.4f, 0.1f}));
  EXPECT_EQ(r.poses[0][1].target, "Legs/L");
  // A target given only a turn has no position at all, which differs from a position of zero.
  EXPECT_FALSE(r.poses[0][1].position);
  EXPECT_DOUBLE_EQ(r.blend, 0.3);
  ASSERT_FALSE(parseAnimRule("->. at 0 1 0", r));  // no conditions: always holds; "." is the object itself
  // The same r held two conditions from the first parse, so this also shows that parsing clears
  // what was there.
  EXPECT_TRUE(r.when.empty());
  EXPECT_EQ(r.poses[0][0].target, ".");
  // The bar separates poses where the comma separates targets, so this is two poses for one
  // target.
  ASSERT_FALSE(parseAnimRule("Walk -> L turn 20 0 0 | L turn -20 0 0 over 0.4", r));
  EXPECT_EQ(r.poses.size(), 2u);
}

TEST(AnimRules, MistakesAreNamedWithTheirColumn) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Columns count from 1: in "Walk Leg" the word Leg starts at 6, and the end of the 11 characters
  // of "Walk -> Leg" is column 12. Rows without a column check just the wording.
  const Case cases[] = {
      {"Walk Leg at 1 2 3", "column 6: expected '&' or '->', found 'Leg'"},
      {"Walk -> Leg", "column 12: expected 'at' or 'turn' after 'Leg', found the end"},
      {"-> Leg at 1 2", "expected three numbers after 'at'"},
      {"-> Leg at 1 2 nan", "expected three numbers after 'at'"},
      {"-> Leg turn 1 2 3 over -1", "expected a blend time in seconds (0 or more)"},
      {"-> Leg turn 1 2 3 now", "column 19: expected the end of the rule, found 'now'"},
      {"& -> Leg at 0 0 0", "column 1: expected a parameter name"},
      {"Walk -> at 0 0 0", "expected a target"},
      {"Walk -> L turn 1 0 0 | L turn 2 0 0", "several poses needs 'over'"},
      {"", "expected a parameter name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AnimRule r;
    auto e = parseAnimRule(c.text, r);
    ASSERT_TRUE(e);
    EXPECT_NE(e->find(c.error), std::string::npos) << *e;
  }
}

TEST(AnimController, ParametersReachTheirPoseWithinTheBlendTime) {
  Door f;
  SceneObject& body = f.object("Body", {0, 1, 0}, &f.frame);
  f.anim.rules.push_back("Down -> Body at 0 0.6 0 over 0.25");
  f.start();
  f.frames(10);
  expectTurned(f.leaf, {0, 0, 0});  // no parameter set: no rule holds, nothing moves
  // -1 stands for no rule; 0 would mean the first one.
  EXPECT_EQ(f.anim.chosenRule(), -1);

  f.anim.setBool("DoorOpen", true);
  f.anim.setBool("Down", true);  // the door's rule comes first; the bus body waits its turn
  f.frames(15);
  // 15 frames are 0.25 s, half of the 0.5 s blend, so the leaf is at 45 of its 90 degrees.
  expectTurned(f.leaf, {0, 45, 0});
  EXPECT_FALSE(f.anim.settled());
  f.frames(15);
  expectTurned(f.leaf, {0, 90, 0});
  EXPECT_TRUE(f.anim.settled());
  expectNear(body.localPosition(), {0, 1, 0});

  // With DoorOpen false the first rule stops holding, and the Down rule, last in the list, gets
  // its turn.
  f.anim.setBool("DoorOpen", false);
  f.frames(15);  // 0.25 s: the body's whole blend
  expectNear(body.localPosition(), {0, 0.6f, 0});
  expectTurned(f.leaf, {0, 90, 0});  // the door is no target of that rule: it stays open

  f.anim.setBool("DoorClose", true);
  f.host.engine().clock().setTimeScale(0);
  f.frames(30);
  expectTurned(f.leaf, {0, 90, 0});  // frozen game time: no blending
  f.host.engine().clock().setTimeScale(1);
  // The full 0.5 s is still needed after the freeze, so the 30 frozen frames added nothing to the
  // blend.
  f.frames(30);
  expectTurned(f.leaf, {0, 0, 0});
}

TEST(AnimController, TheFirstRuleWhoseConditionsAllHoldWins) {
  struct Case {
    bool a, b;
    int rule;
    float x;
  };
  // The fourth rule has no conditions but is never reached, because A or !A always holds before
  // it. With both false the answer is rule 2 and x = 3.
  const Case cases[] = {{true, true, 0, 1}, {true, false, 1, 2}, {false, true, 2, 3}, {false, false, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "A " << c.a << " B " << c.b);
    Door f({"A & B -> Leaf at 1 0 0", "A -> Leaf at 2 0 0", "!A -> Leaf at 3 0 0", "-> Leaf at 4 0 0"});
    f.anim.setBool("A", c.a);
    f.anim.setBool("B", c.b);
    f.start();
    // These rules have no "over", so one frame is enough to reach the pose.
    f.frames(1);
    EXPECT_EQ(f.anim.chosenRule(), c.rule);
    EXPECT_NEAR(f.leaf.localPosition().x, c.x, 1e-5);
    // The registered property must report the same index as the method, as a 64-bit integer.
    EXPECT_EQ(std::get<int64_t>(f.host.registry().find("AnimController")->property("rule")->get(f.anim)), c.rule);
  }
}

TEST(AnimController, ADisabledControllerHoldsItsPoseAndStillRecordsParameters) {
  Door f;
  f.start();
  f.anim.setBool("DoorOpen", true);
  f.frames(15);
  f.anim.setEnabled(false);
  f.anim.setBool("DoorOpen", false);
  f.anim.setBool("DoorClose", true);
  f.frames(60);
  expectTurned(f.leaf, {0, 45, 0});
  EXPECT_TRUE(f.anim.getBool("DoorClose"));
  // The params property lists the parameters that are true, so DoorOpen, set back to false, is
  // left out.
  EXPECT_EQ(std::get<std::string>(f.host.registry().find("AnimController")->property("params")->get(f.anim)),
            "DoorClose");
  f.anim.setEnabled(true);  // closes from where it stands, over the full blend time
  f.frames(15);
  // Halfway from 45 to 0 is 22.5. A blend that kept the speed of a full 90 degree swing would
  // already be closed here.
  expectTurned(f.leaf, {0, 22.5f, 0});
  f.frames(15);
  expectTurned(f.leaf, {0, 0, 0});
}

TEST(AnimController, ARuleOfSeveralPosesCyclesThroughThemOneBlendEach) {
  Door f({"Walk -> Leaf turn 20 0 0 | Leaf turn -20 0 0 over 0.5"});
  f.anim.setBool("Walk", true);
  f.start();
  // The third entry repeats the first: after the last pose the cycle goes back to the start. It
  // never settles while the rule holds.
  const Vec3 expected[] = {{20, 0, 0}, {-20, 0, 0}, {20, 0, 0}};
  for (Vec3 e : expected) {
    f.frames(30);
    expectTurned(f.leaf, e);
    EXPECT_FALSE(f.anim.settled());
  }
}

TEST(AnimController, BadRulesAndMissingTargetsAreOneContentFaultEach) {
  Door broken({"DoorOpen -> Leaf spin 0 90 0"});
  broken.anim.setBool("DoorOpen", true);
  broken.start();
  broken.frames(30);
  expectTurned(broken.leaf, {0, 0, 0});
  // "spin" begins at column 18 of the rule. One line after 30 frames shows that the fault isn't
  // logged again each frame.
  EXPECT_EQ(broken.logLines("rules[0]: column 18: expected 'at' or 'turn'"), 1u);

  // Hinge doesn't exist in this scene, while Leaf does, so one rule holds a bad target and a good
  // one.
  Door partial({"DoorOpen -> Hinge turn 0 90 0, Leaf turn 0 90 0 over 0.5"});
  partial.anim.setBool("DoorOpen", true);
  partial.start();
  partial.frames(30);
  expectTurned(partial.leaf, {0, 90, 0});  // the target that is there still moves
  EXPECT_EQ(partial.logLines("has no child 'Hinge'"), 1u);
}

}  // namespace
