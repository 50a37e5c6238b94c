// The jeep countdown by the clock: the labels it writes each second, the time-over panel
// (with the level frozen and silent) one second after 00:00, and a countdown stopped by
// hiding its object.
#include <gtest/gtest.h>

#include <vector>

#include "play/coundowntimer.h"
#include "test_jeep_support.h"

using namespace terminus;
using namespace terminus::test;

namespace {

struct Countdown : JeepScene {
  Coundowntimer* timer = nullptr;
  SceneObject* clock = nullptr;
  SceneObject* over = nullptr;
  TextLabel* minutes = nullptr;
  TextLabel* seconds = nullptr;

  explicit Countdown(int32_t total) {
    clock = &object("Clock");
    timer = &add<Coundowntimer>(*clock);
    timer->totaltime = total;
    over = &object("TimeOver", nullptr, false);
    timer->over = over;
    minutes = &label("Minutes", "--");
    seconds = &label("Seconds", "--");
    timer->minustes = *minutes;
    timer->seconds = *seconds;
  }
  std::string shown() const { return minutes->text + ":" + seconds->text; }
  /// Runs until clock frame `n`: game time n / 60 s since the start.
  void untilFrame(int n) { frames(n - int(host.engine().clock().frame())); }
};

}  // namespace

TEST(JeepCountdown, CountsEachSecondAndFreezesTheLevelOneSecondAfterZero) {
  struct Shown {
    int second;
    const char* labels;
  };
  struct Row {
    int32_t total;
    std::vector<Shown> shown;  // in order, all before the time is over
    int overAt;                // seconds after the start
  };
  const Row rows[] = {
      {65, {{0, "--:--"}, {1, "01:04"}, {5, "01:00"}, {6, "00:59"}, {65, "00:00"}}, 66},
      {120, {{1, "01:59"}, {61, "00:59"}, {120, "00:00"}}, 121},
      {0, {{0, "--:--"}}, 1},
      // Over before any wait: the panel is there as the scene starts.
      {-1, {}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("from " + std::to_string(r.total));
    Countdown c(r.total);
    c.start();
    for (const Shown& s : r.shown) {
      c.untilFrame(s.second * 60);
      EXPECT_EQ(c.shown(), s.labels) << "at " << s.second << " s";
    }
    if (r.overAt > 0) {
      c.untilFrame(r.overAt * 60 - 1);
      EXPECT_FALSE(c.over->activeSelf());
      EXPECT_EQ(c.host.engine().clock().timeScale(), 1);
      c.frames(1);
    }
    EXPECT_TRUE(c.over->activeSelf());
    EXPECT_EQ(c.host.engine().clock().timeScale(), 0);
    EXPECT_EQ(c.host.engine().audio().masterVolume(), 0);
    // Frozen for good: the labels keep what they showed last.
    const std::string last = c.shown();
    c.frames(600);
    EXPECT_EQ(c.shown(), last);
    EXPECT_EQ(c.shown(), r.total > 0 ? "00:00" : "--:--");
    EXPECT_EQ(c.timer->totaltime, -1);
    EXPECT_EQ(c.faults(), 0u);
  }
}

TEST(JeepCountdown, HidingItsObjectStopsItWithTheLabelsAsTheyWere) {
  Countdown c(65);
  c.start();
  c.untilFrame(630);
  c.clock->setActive(false);
  c.frames(60 * 100);
  EXPECT_EQ(c.shown(), "00:55");
  EXPECT_EQ(c.timer->totaltime, 55);
  EXPECT_FALSE(c.over->activeSelf());
  EXPECT_EQ(c.host.engine().clock().timeScale(), 1);
}
