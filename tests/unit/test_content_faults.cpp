// Content faults: missing content gives inert values, is logged once per scene load,
// script instance and hook, and never stops the frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine_test_support.h"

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
