// Timed sequences and delayed calls on the scheduler: when runs resume, and in what order.
#include <gtest/gtest.h>

#include <map>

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

// The wake order, whichever structure holds a wait (the wheel's buckets, or the heap past
// its horizon): every wait resumes in the first frame after the one that began it whose
// game time has reached its due time, and the waits of one frame resume in (due time,
// scheduling order). Each case starts runs of two waits at given frames and changes the
// time scale at others; the log of what happened is checked against that rule.
struct WakeProbe : SceneScript {
  struct Event {
    int run;
    int step;  // 0: started, 1 and 2: after the first and second wait
    uint64_t frame;
    Nanos now;
  };
  std::vector<Event>* log = nullptr;
  TimedSequence twoWaits(int run, double seconds) {
    log->push_back({run, 0, time().frame(), time().now()});
    co_await wait(seconds);
    log->push_back({run, 1, time().frame(), time().now()});
    co_await wait(seconds);
    log->push_back({run, 2, time().frame(), time().now()});
  }
  void run(TimedSequence s) { start(std::move(s)); }
};

TEST_F(SchedulerTest, WakeOrderHoldsAcrossTheRingTheHeapScaleChangesAndPauses) {
  constexpr Nanos kBucket = Scheduler::kBucketNanos;
  constexpr Nanos kEdge = Scheduler::kRingBuckets * kBucket;  // the ring's horizon
  auto secs = [](Nanos n) { return double(n) / 1e9; };
  struct Start {
    int frame;
    double wait;
  };
  struct Scale {
    int frame;
    double scale;
  };
  struct Case {
    const char* name;
    std::vector<Start> starts;
    std::vector<Scale> scales;
    int frames;
  };
  const Case cases[] = {
      {"waits of 0, a frame and many frames; ties in start order",
       {{0, 0}, {0, 1.0 / 60}, {0, 0.5}, {0, 0}, {0, 5}, {3, 0.0001}, {3, 0.45}, {3, 1.0 / 60}, {30, 0}, {30, 0.5}},
       {},
       700},
      {"exactly at the ring's edge, and either side of it",
       {{0, secs(kEdge - kBucket)}, {0, secs(kEdge - 1)}, {0, secs(kEdge)}, {0, secs(kEdge + 1)},
        {0, secs(kEdge + kBucket)}, {7, secs(kEdge)}, {7, secs(kEdge - 1)}, {7, secs(2 * kEdge)}, {7, 0.25}},
       {},
       4300},
      {"the heap and the ring meeting in one frame",
       {{0, 20}, {0, 40}, {600, 10}, {600, 9.99}, {600, 30}, {1199, 0}, {1200, 10}},
       {},
       4900},
      {"a time-scale change moves what is pending in the ring and the heap",
       {{0, 1}, {0, 3}, {0, 20}, {0, 0.3}, {25, 0.5}},
       {{30, 0.3}, {400, 2.5}, {700, 1}, {900, 100}, {905, 1}},
       2200},
      {"a pause freezes every wait but wait(0)",
       {{0, 0.5}, {0, 20}, {5, 0}, {11, 0.0005}, {11, 0.001}, {12, 0}, {12, 0.2}, {320, 0.5}},
       {{10, 0}, {310, 1}},
       3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WakeProbe::Event> log;
    engine().clock().setTimeScale(1);
    auto next = engine().newScene("wakes");
    auto& probe = next->add<WakeProbe>(next->create("P"));
    probe.log = &log;
    engine().startScene(std::move(next));
    std::map<uint64_t, Nanos> frameTime;  // clock frame -> its game time
    const uint64_t first = engine().clock().frame();
    frameTime[first] = engine().clock().now();
    int run = 0;
    for (int f = 0; f <= c.frames; ++f) {
      for (const Scale& s : c.scales)
        if (s.frame == f) engine().clock().setTimeScale(s.scale);
      for (const Start& s : c.starts)
        if (s.frame == f) probe.run(probe.twoWaits(run++, s.wait));
      frames(1);
      frameTime[engine().clock().frame()] = engine().clock().now();
    }
    engine().clock().setTimeScale(1);

    // Replay the log: an event at index i began the wait of the next step at order i.
    struct Pending {
      Nanos due;
      size_t order;
      uint64_t frame;
    };
    std::map<std::pair<int, int>, Pending> waits;  // (run, step it leads to)
    std::vector<double> seconds;  // by run: the starts are listed in frame order
    for (const Start& s : c.starts) seconds.push_back(s.wait);
    std::map<uint64_t, std::vector<Pending>> resumedIn;
    size_t resumed = 0;
    for (size_t i = 0; i < log.size(); ++i) {
      const auto& e = log[i];
      if (e.step > 0) {
        auto it = waits.find({e.run, e.step});
        ASSERT_NE(it, waits.end());
        const Pending& w = it->second;
        // The first frame after the one that began the wait whose time reaches its due time.
        uint64_t expected = w.frame + 1;
        while (frameTime.at(expected) < w.due) ++expected;
        EXPECT_EQ(e.frame, expected) << "run " << e.run << " step " << e.step;
        resumedIn[e.frame].push_back(w);
        ++resumed;
      }
      if (e.step < 2) {
        // A run counts its next wait from the due time it resumed at, a fresh one from now.
        Nanos base = e.step == 0 ? e.now : waits.at({e.run, e.step}).due;
        waits[{e.run, e.step + 1}] = Pending{base + toNanos(seconds[size_t(e.run)]), i, e.frame};
      }
    }
    for (auto& [frame, list] : resumedIn)
      for (size_t k = 1; k < list.size(); ++k)
        EXPECT_TRUE(std::pair(list[k - 1].due, list[k - 1].order) < std::pair(list[k].due, list[k].order))
            << "frame " << frame << " resumed out of order";
    // Every wait whose due time the case reached has resumed.
    size_t dueByEnd = 0;
    for (auto& [key, w] : waits)
      if (w.due <= frameTime.rbegin()->second && w.frame < frameTime.rbegin()->first) ++dueByEnd;
    EXPECT_EQ(resumed, dueByEnd);
    EXPECT_GT(resumed, size_t(run)) << "the case ends before its second waits";
  }
}

}  // namespace
