// The lifecycle of one script, in the order the frame promises it.
#include <gtest/gtest.h>

#include "engine_test_support.h"

using namespace terminus;
using namespace terminus::test;

namespace {

// One log shared by all recorders, so the order between different scripts can be compared and not
// just the hooks within one.
std::vector<std::string> gEvents;

// Writes "label.hook" for each hook and can show or hide objects from inside one. The object
// pointers are optional and not owned. An event is noted before its action runs, so hooks set off
// by the action appear after the one that caused them.
class Recorder : public SceneScript {
 public:
  std::string label;
  SceneObject* showOnBegin = nullptr;
  SceneObject* hideOnFrame = nullptr;
  SceneObject* showOnFrame = nullptr;
  bool hideSelfMidStep = false;

  void onWake() override { note("wake"); }
  void onShown() override { note("shown"); }
  void onBegin() override {
    note("begin");
    if (showOnBegin) showOnBegin->setActive(true);
  }
  void onFrame() override {
    note("frame");
    if (hideOnFrame) hideOnFrame->setActive(false);
    if (showOnFrame) showOnFrame->setActive(true);
    if (hideSelfMidStep) {
      object().setActive(false);
      note("after-hide");  // the hook runs to its end
    }
  }
  void onAfterFrame() override { note("after"); }
  void onHidden() override { note("hidden"); }

 private:
  void note(const char* what) { gEvents.push_back(label + "." + what); }
};

// Each test gets a new engine from the fixture base, but the log is global and has to be cleared
// by hand.
struct LifecycleTest : ::testing::Test, EngineFixture {
  void SetUp() override {
    gEvents.clear();
    host.registry().add<Recorder>("Recorder");
  }
  Recorder& recorder(SceneObject& o, std::string label) {
    auto& r = add<Recorder>(o);
    // The label is set after the part is added, which is early enough because tests add their
    // recorders before start(), when the first hooks run.
    r.label = std::move(label);
    return r;
  }
};

TEST_F(LifecycleTest, WakeAtLoadThenBeginOnceBeforeTheFirstFrameInSceneOrder) {
  auto& a = object("A");
  auto& child = object("Child", &a);
  auto& b = object("B");
  // Parts are added as b, a, c while the expected order is a, c, b, so the order of adding cannot
  // be what decides it: a parent precedes its child, and the child precedes the next root.
  recorder(b, "b");
  recorder(a, "a");
  recorder(child, "c");
  start();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"a.wake", "a.shown", "c.wake", "c.shown", "b.wake", "b.shown",
                                                "a.begin", "c.begin", "b.begin"}));
  gEvents.clear();
  frames(2);
  // All frame hooks run before the first after hook, so onAfterFrame can rely on the other scripts
  // having had their onFrame.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"a.frame", "c.frame", "b.frame", "a.after", "c.after", "b.after",
                                                "a.frame", "c.frame", "b.frame", "a.after", "c.after", "b.after"}));
}

TEST_F(LifecycleTest, HiddenObjectsWakeWhenFirstShownAndTheBeginPhaseRepeats) {
  auto& level = object("Level");
  auto& bus = object("Bus");
  bus.setActive(false);
  recorder(level, "level").showOnBegin = &bus;
  recorder(bus, "bus");
  start();
  // The bus shown in the level's onBegin begins in the same begin phase.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"level.wake", "level.shown", "level.begin", "bus.wake", "bus.shown",
                                                "bus.begin"}));
}

TEST_F(LifecycleTest, ShowHideCycleCallsShownAndHiddenButWakeAndBeginOnce) {
  auto& o = object("O");
  recorder(o, "o");
  start();
  gEvents.clear();
  o.setActive(false);
  // A frame while hidden adds nothing to the log. Showing the object again calls shown at once,
  // without a second wake or begin.
  frames(1);
  o.setActive(true);
  frames(1);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"o.hidden", "o.shown", "o.frame", "o.after"}));
}

TEST_F(LifecycleTest, ObjectShownDuringOnFrameBeginsNextFrameButShownInStepTwoBeginsThisFrame) {
  auto& a = object("A");
  auto& b = object("B");
  auto& c = object("C");
  b.setActive(false);
  c.setActive(false);
  recorder(a, "a").showOnFrame = &b;
  recorder(b, "b");
  recorder(c, "c");
  start();
  gEvents.clear();
  frames(1);
  // Showing b wakes it immediately, inside a's hook, but this frame's begin phase is over. Without
  // its begin, b gets neither frame nor after until the next one.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"a.frame", "b.wake", "b.shown", "a.after"}));
  gEvents.clear();
  engine().queueUiAction([&] { c.setActive(true); });  // a button press: step 2
  frames(1);
  // The queued action runs ahead of the begin phase, so c joins b there, and both begin in scene
  // order before the first frame hook.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"c.wake", "c.shown", "b.begin", "c.begin", "a.frame", "b.frame",
                                                "c.frame", "a.after", "b.after", "c.after"}));
}

TEST_F(LifecycleTest, HidingMidHookFinishesTheHookAndLaterScriptsSkip) {
  auto& a = object("A");
  auto& b = object("B");
  recorder(a, "a").hideOnFrame = &b;
  recorder(b, "b").hideSelfMidStep = true;
  start();
  gEvents.clear();
  frames(1);
  // b was hidden before its turn came, so it has a hidden event but no frame, and its own
  // hideSelfMidStep is not reached.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"a.frame", "b.hidden", "a.after"}));
  gEvents.clear();
  a.setActive(false);
  b.setActive(true);
  frames(1);
  // The hidden hook runs nested inside b's onFrame, between its two notes. Being hidden by then, b
  // gets no after hook.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"a.hidden", "b.shown", "b.frame", "b.hidden", "b.after-hide"}));
}

TEST_F(LifecycleTest, DisabledScriptGetsNoHooksUntilEnabled) {
  auto& o = object("O");
  auto& r = recorder(o, "o");
  r.setEnabled(false);
  start();
  frames(2);
  EXPECT_TRUE(gEvents.empty());
  r.setEnabled(true);
  // Enabling wakes and shows the script at once, while begin waits for the next frame.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"o.wake", "o.shown"}));
  frames(1);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"o.wake", "o.shown", "o.begin", "o.frame", "o.after"}));
  gEvents.clear();
  // The log is already clear here, so the empty result also shows that disabling does not call
  // onHidden, nor does hiding and showing the object of a disabled script.
  r.setEnabled(false);
  o.setActive(false);
  o.setActive(true);
  frames(1);
  EXPECT_TRUE(gEvents.empty());
}

TEST_F(LifecycleTest, SceneEndTellsEveryActiveScriptItIsHidden) {
  auto& a = object("A");
  auto& b = object("B");
  auto& c = object("C");
  recorder(a, "a");
  recorder(b, "b");
  recorder(c, "c");
  c.setActive(false);
  start();
  gEvents.clear();
  // Replacing the scene sends the hidden hooks before startScene returns. The script on c was
  // never shown, so it is not told.
  engine().startScene(engine().newScene("next"));
  EXPECT_EQ(gEvents, (std::vector<std::string>{"a.hidden", "b.hidden"}));
}

TEST(SceneLookup, FirstActiveTaggedObjectInSceneOrderAndPartsOfActiveDescendants) {
  EngineFixture f;
  auto& root = f.object("Root");
  auto& hidden = f.object("Hidden", &root);
  auto& first = f.object("First", &root);
  auto& deep = f.object("Deep", &first);
  auto& second = f.object("Second");
  // Three objects carry the tag. The first in scene order is hidden and the third comes later,
  // which leaves Deep, two levels down, as the answer.
  for (auto* o : {&hidden, &deep, &second}) o->setTag("Passenger_1");
  hidden.setActive(false);
  first.setTag("passenger_1");  // tags are case-sensitive
  struct Marker : SceneScript {};
  f.add<Marker>(root);
  f.add<Marker>(hidden);
  f.add<Marker>(deep);
  f.start();
  Scene& s = f.scene();
  EXPECT_EQ(s.findWithTag("Passenger_1"), &deep);
  EXPECT_EQ(s.find("Root/First/Deep"), &deep);
  EXPECT_EQ(s.find("Root/Nope"), nullptr);
  auto found = root.partsInChildren<Marker>();
  // The root's own part counts and comes first, so index 1 is the one on Deep.
  ASSERT_EQ(found.size(), 2u);  // not the hidden child's
  EXPECT_EQ(&found[1]->object(), &deep);
}

}  // namespace
