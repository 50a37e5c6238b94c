// Timed sequences and delayed calls on the scheduler: when runs resume, and in what order.
#include <gtest/gtest.h>

#include "engine_test_support.h"

using namespace terminus;
using namespace terminus::test;

namespace {

// One logged step, holding the frame number and game time read when it ran, so a test can check
// order and timing from the same record.
struct Stamp {
  std::string what;
  uint64_t frame;
  Nanos gameTime;
  bool operator==(const Stamp&) const = default;
};
// Shared by every Sequencer in a test, so the order of entries is the order in which steps ran
// across objects and scenes. It outlives a scene that has been replaced.
std::vector<Stamp> gStamps;

class Sequencer : public SceneScript {
 public:
  std::string label = "s";
  int ticks = 0;
  bool startInFrame = false;
  bool started = false;

  void note(const std::string& what) {
    gStamps.push_back({label + ":" + what, time().frame(), time().now()});
  }

  // The waits are in game seconds. With w = 0 the three notes fall on three successive frames.
  TimedSequence steps(double w) {
    note("first");
    co_await wait(w);
    note("second");
    co_await wait(w);
    note("third");
  }
  // Has no end of its own: it runs until its object is hidden or its scene ends.
  TimedSequence loopEverySecond() {
    for (;;) {
      co_await wait(1.0);
      ++ticks;
    }
  }
  // Hides its own object in mid-step, so "after-hide" shows the step is not cut short, while
  // "never" would show that the wait had survived.
  TimedSequence hidesItselfThenWaits() {
    note("before-hide");
    object().setActive(false);
    note("after-hide");
    co_await wait(0);
    note("never");
  }
  bool startWhenHidden = false;
  // Tries to start a run at the moment of hiding. If that run were accepted, it would log a second
  // "first".
  void onHidden() override {
    if (startWhenHidden) start(steps(0));
  }
  void onFrame() override {
    if (startInFrame && !started) {
      started = true;
      start(steps(0));
    }
  }
  void Later() { note("later"); }
  void later(std::string_view name, double seconds) { invoke(name, seconds); }
  void run(TimedSequence s) { start(std::move(s)); }
};

struct SchedulerTest : ::testing::Test, EngineFixture {
  Sequencer* seq = nullptr;
  void SetUp() override {
    gStamps.clear();
    // Delayed calls go by this string, so "Later" must be registered here for invoke to find it.
    host.registry().add<Sequencer>("Sequencer").method("Later", &Sequencer::Later);
    seq = &add<Sequencer>(object("S"));
  }
  std::vector<std::string> whats() const {
    std::vector<std::string> out;
    for (auto& s : gStamps) out.push_back(s.what);
    return out;
  }
};

TEST_F(SchedulerTest, FirstStepRunsAtOnceAndWaitZeroIsTheNextFrame) {
  start();
  uint64_t f0 = engine().clock().frame();
  seq->run(seq->steps(0));
  ASSERT_EQ(gStamps.size(), 1u);  // synchronous up to the first wait
  frames(1);
  frames(1);
  ASSERT_EQ(gStamps.size(), 3u);
  EXPECT_EQ(gStamps[1].frame, f0 + 1);
  EXPECT_EQ(gStamps[2].frame, f0 + 2);
}

TEST_F(SchedulerTest, WaitZeroBegunInOnFrameResumesNextFrameNotInTheSameStepSix) {
  seq->startInFrame = true;
  start();
  frames(3);
  ASSERT_EQ(whats(), (std::vector<std::string>{"s:first", "s:second", "s:third"}));
  EXPECT_EQ(gStamps[1].frame, gStamps[0].frame + 1);
  EXPECT_EQ(gStamps[2].frame, gStamps[1].frame + 1);
}

TEST_F(SchedulerTest, WaitsFollowTheTimeScale) {
  struct Case {
    double scale;
    double waitSeconds;
    int framesUntilDone;  // at 60 frames per second
  };
  // Frames needed are wait / scale * 60: 0.3 / 0.3 is one real second, so 60 frames, and 0.5 / 1.0
  // gives 30.
  const Case cases[] = {{1.0, 0.5, 30}, {0.3, 0.3, 60}, {0.001, 0.001, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    gStamps.clear();
    engine().clock().setTimeScale(c.scale);
    auto next = engine().newScene("t");
    auto& s = next->add<Sequencer>(next->create("S"));
    engine().startScene(std::move(next));
    frames(1);  // the scale applies from this frame on
    s.run(s.steps(c.waitSeconds));
    frames(c.framesUntilDone - 1);
    EXPECT_EQ(gStamps.size(), 1u) << "resumed early";
    frames(1);
    EXPECT_EQ(gStamps.size(), 2u) << "not resumed on time";
  }
}

TEST_F(SchedulerTest, ScaleChangeMidWaitAndScaleZeroFreezes) {
  start();
  seq->run(seq->steps(1.0));
  frames(30);  // 0.5 s at scale 1
  engine().clock().setTimeScale(0);
  frames(600);  // ten real seconds frozen
  EXPECT_EQ(gStamps.size(), 1u);
  engine().clock().setTimeScale(0.5);
  frames(59);  // 59 frames at half speed: 0.4917 s
  EXPECT_EQ(gStamps.size(), 1u);
  frames(1);  // 0.5 s: the wait is over
  EXPECT_EQ(gStamps.size(), 2u);
  // 30 frames at full speed give 0.5 s, the frozen ones add nothing, and 60 at half speed give the
  // other 0.5 s.
  EXPECT_EQ(gStamps[1].gameTime, toNanos(1.0));
}

TEST_F(SchedulerTest, WaitZeroStillResumesAtTimeScaleZero) {
  start();
  engine().clock().setTimeScale(0);
  frames(1);
  seq->run(seq->steps(0));
  frames(2);
  EXPECT_EQ(whats(), (std::vector<std::string>{"s:first", "s:second", "s:third"}));
}

TEST_F(SchedulerTest, OneSecondLoopDoesNotDriftWithFixedOrJitteryFrames) {
  start();
  seq->run(seq->loopEverySecond());
  // 90 ticks: 5,400 frames of 1/60 s ...
  frames(5400);
  EXPECT_EQ(seq->ticks, 90);
  // ... and the same game time in frames of uneven length.
  auto next = engine().newScene("jitter");
  auto& s = next->add<Sequencer>(next->create("S"));
  engine().startScene(std::move(next));
  s.run(s.loopEverySecond());
  const double pattern[] = {0.011, 0.023, 0.0167, 0.031, 0.002};
  double total = 0;
  // The 1e-9 slack keeps a rounding remainder from adding one more tiny frame.
  for (int i = 0; total < 90.0 - 1e-9; ++i) {
    // The last frame is trimmed to end on 90 s. If each wait were counted from the late frame that
    // resumed it, the overshoots would add up and the 90th tick would be missed.
    double dt = std::min(pattern[i % 5], 90.0 - total);
    engine().frame(dt);
    total += dt;
  }
  EXPECT_EQ(s.ticks, 90);
}

TEST_F(SchedulerTest, TiesResumeInSchedulingOrderAndCallsShareTheQueue) {
  auto& other = add<Sequencer>(object("T"));
  other.label = "t";
  start();
  // The object made second schedules first, so the expected order can't come from creation order.
  other.run(other.steps(0.5));
  seq->later("Later", 0.5);
  seq->run(seq->steps(0.5));
  frames(30);
  EXPECT_EQ(whats(), (std::vector<std::string>{"t:first", "s:first", "t:second", "s:later", "s:second"}));
}

TEST_F(SchedulerTest, DelayedCallByNameFallsDueEvenWhileHiddenAndUnknownNameIsAFault) {
  start();
  engine().queueUiAction([&] {
    seq->later("Later", 1.0);
    seq->later("NoSuchMethod", 1.0);
    seq->object().setActive(false);
  });
  // The queued action runs within the first of these frames, so one second later is frame 61, not
  // 60.
  frames(60);
  EXPECT_TRUE(whats().empty());
  frames(1);  // due one second after the press
  EXPECT_EQ(whats(), (std::vector<std::string>{"s:later"}));
  // Only "NoSuchMethod" counts as a fault; the call to a hidden object does not.
  EXPECT_EQ(engine().faults().count(), 1u);
}

TEST_F(SchedulerTest, HidingEndsRunsAfterTheRunningStepFinishes) {
  start();
  seq->run(seq->steps(0.1));
  seq->run(seq->hidesItselfThenWaits());
  EXPECT_EQ(whats(), (std::vector<std::string>{"s:first", "s:before-hide", "s:after-hide"}));
  // Both runs are gone at once, including the one that was merely waiting, with no frame needed in
  // between.
  EXPECT_EQ(engine().scheduler().liveRuns(), 0u);
  seq->object().setActive(true);
  frames(60);
  EXPECT_EQ(whats().size(), 3u);  // neither run came back
  // A sequence started on an inactive object runs nothing.
  seq->object().setActive(false);
  seq->run(seq->steps(0));
  EXPECT_EQ(whats().size(), 3u);
}

TEST_F(SchedulerTest, AWaitLongerThanTheClockCanCountNeverEnds) {
  start();
  // 1e12 s is 1e21 ns, more than 64 bits can hold (about 1.8e19); a due time that wrapped round
  // could resume the run early.
  seq->run(seq->steps(1e12));
  frames(120);
  EXPECT_EQ(whats(), (std::vector<std::string>{"s:first"}));
}

TEST_F(SchedulerTest, RunsEndWithTheirSceneAndNothingResumesDuringItsEnd) {
  start();
  seq->run(seq->steps(0.5));
  seq->run(seq->loopEverySecond());
  seq->startWhenHidden = true;  // the scene's end runs nothing new either
  engine().startScene(engine().newScene("next"));
  // Checked before any frame passes, so the old scene's runs must end inside startScene itself.
  EXPECT_EQ(engine().scheduler().liveRuns(), 0u);
  frames(120);
  EXPECT_EQ(whats(), (std::vector<std::string>{"s:first"}));
}

}  // namespace
