// The frame loop's fixed steps and the order of its phases.
#include <gtest/gtest.h>

#include <limits>

#include "engine_test_support.h"

using namespace terminus;
using namespace terminus::test;

namespace {

std::vector<std::string> gOrder;

struct CountingKit : Kit {
  int steps = 0;
  void fixedStep(Scene&) override {
    ++steps;
    gOrder.push_back("step");
  }
  void frameUpdate(Scene&, const GameClock&) override { gOrder.push_back("kits"); }
};

struct Phases : SceneScript {
  bool begun = false;
  void onBegin() override { gOrder.push_back("begin"); }
  void onFrame() override {
    gOrder.push_back("frame");
    if (!begun) {
      begun = true;
      start(seq());
    }
  }
  void onAfterFrame() override { gOrder.push_back("after"); }
  TimedSequence seq() {
    for (;;) {
      co_await wait(0);
      gOrder.push_back("run");
    }
  }
};

TEST(FrameLoop, PhysicsStepsFollowScaledGameTime) {
  struct Case {
    double scale;
    int frames;
    int steps;
  };
  // 60 frames of 1/60 s: 1 s of game time at scale 1 is 50 steps of 0.02 s.
  const Case cases[] = {{1.0, 60, 50}, {0.3, 60, 15}, {0.0, 600, 0}, {1.0, 3, 2}, {0.001, 60, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.frames << " frames");
    CountingKit kit;  // outlives the engine that calls it
    EngineFixture f;
    f.engine().addKit(kit);
    f.start();
    f.engine().clock().setTimeScale(c.scale);
    f.frames(c.frames);
    EXPECT_EQ(kit.steps, c.steps);
  }
}

TEST(FrameLoop, APausePressedInStepTwoLosesNoPhysicsTime) {
  CountingKit kit;  // outlives the engine that calls it
  EngineFixture f;
  f.engine().addKit(kit);
  f.start();
  f.frames(60);
  // The frame's scaled time was fixed in step 1, so its physics still runs.
  f.engine().queueUiAction([&] { f.engine().clock().setTimeScale(0); });
  f.frames(30);
  f.engine().clock().setTimeScale(1);
  f.frames(59);
  EXPECT_EQ(f.engine().clock().now(), toNanos(2.0));
  EXPECT_EQ(kit.steps, 100);
}

TEST(FrameLoop, ALongFrameIsClampedToAThirdOfASecond) {
  CountingKit kit;  // outlives the engine that calls it
  EngineFixture f;
  f.engine().addKit(kit);
  f.start();
  f.engine().frame(2.0);
  EXPECT_EQ(f.engine().clock().now(), toNanos(1.0 / 3.0));
  EXPECT_EQ(kit.steps, 16);
}

// The clock takes only what it can count: a scale or a frame time from a mistake is bounded
// (a scale of 1e308 once overflowed game time), and game time still adds up exactly.
TEST(FrameLoop, TheClockBoundsTimeScalesAndFrameTimesItCannotCount) {
  struct Case {
    const char* what;
    double scale;          // asked for, after a scale of 1
    double keptScale;
    double frameSeconds;   // then one frame of this
    double advanced;       // game seconds it adds
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"a scale beyond the largest", 1e308, kMaxTimeScale, 0.25, 25},
      {"an infinite scale", inf, kMaxTimeScale, 0.25, 25},
      {"a negative scale", -3, 0, 0.25, 0},
      {"a scale that is not a number", nan, 1, 0.25, 0.25},
      {"a frame time that is not a number", 1, 1, nan, 0},
      {"a negative frame time", 1, 1, -1, 0},
      {"an infinite frame time", 2, 2, inf, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameClock clock;
    clock.setTimeScale(c.scale);
    EXPECT_EQ(clock.timeScale(), c.keptScale);
    clock.beginFrame(c.frameSeconds);
    EXPECT_EQ(clock.now(), toNanos(c.advanced));
    EXPECT_EQ(clock.realTime(), c.frameSeconds >= 0 && c.frameSeconds < inf ? c.frameSeconds : 0);
  }
}

TEST(FrameLoop, PhasesRunInTheirFixedOrder) {
  gOrder.clear();
  CountingKit kit;  // outlives the engine that calls it
  EngineFixture f;
  f.engine().addKit(kit);
  f.add<Phases>(f.object("P"));
  f.start();
  f.frames(2, 0.02);
  EXPECT_EQ(gOrder, (std::vector<std::string>{"begin", "step", "frame", "after", "kits", "step", "frame", "run",
                                               "after", "kits"}));
}

}  // namespace
