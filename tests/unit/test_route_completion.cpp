// Level completion: the unlock keys, the timer's flags, and the camera circling the bus.
#include <gtest/gtest.h>

#include <cmath>

#include "state/saved_keys.h"
#include "state/timer_state.h"
#include "test_route_scene.h"

using namespace terminus;
using namespace terminus::test;

namespace {

constexpr int kAbsent = -1;

int32_t stored(PrefsStore& prefs, std::string_view key) { return prefs.has(key) ? prefs.get(key) : kAbsent; }

}  // namespace

TEST(RouteCompletion, UnlockKeysRiseOnlyFromTheHighestOpenLevel) {
  struct Row {
    int level;
    int city, offroad;            // stored before; kAbsent: never stored
    int cityAfter, offroadAfter;  // kAbsent: still not stored
  };
  const Row rows[] = {
      {3, 3, 11, 4, 11},    {2, 4, 11, 4, 11},   {10, 10, 11, 11, 11}, {12, 11, 12, 11, 13},
      {3, 7, 11, 7, 11},    {20, 11, 20, 11, 21}, {14, 11, 15, 11, 15},
      // A store the bus menu never filled counts as its first values (city 1, off-road 11):
      // a city level must not store 1 as the off-road progress.
      {3, kAbsent, kAbsent, 2, kAbsent}, {12, kAbsent, kAbsent, kAbsent, 12},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("level " + std::to_string(r.level) + ", city " + std::to_string(r.city) + ", off-road " +
                 std::to_string(r.offroad));
    RouteScene s(r.level);
    PrefsStore& prefs = s.host.prefs();
    if (r.city != kAbsent) prefs.set(keys::kUnLockedLevelsCity, r.city);
    if (r.offroad != kAbsent) prefs.set(keys::kUnLockedLevelsOffroad, r.offroad);
    prefs.set(keys::kTotalCoins, 480);
    s.start();
    s.seconds(2.5);
    s.enter("Final");

    EXPECT_EQ(stored(prefs, keys::kUnLockedLevelsCity), r.cityAfter);
    EXPECT_EQ(stored(prefs, keys::kUnLockedLevelsOffroad), r.offroadAfter);
    EXPECT_EQ(prefs.get(keys::kTotalCoins), 480);
    EXPECT_EQ(TimerState::GameOverChecker, 2);
    EXPECT_TRUE(TimerState::stop);
    EXPECT_TRUE(s.body->isKinematic());
    EXPECT_EQ(s.faults(), 0u);
  }
}

TEST(RouteCompletion, TheMainCameraCirclesTheHeldBusAt30DegreesPerSecondOfGameTime) {
  RouteScene s(4);
  s.start();
  s.seconds(2.5);
  s.enter("Final");
  const Vec3 centre = s.bus->position();
  auto around = [&] {  // where the camera stands round the bus, degrees
    Vec3 d = s.mainCamera->position() - centre;
    return std::atan2(d.x, d.z) * kRadToDeg;
  };
  auto facing = [&] {
    Vec3 f = s.mainCamera->forward();
    return std::atan2(f.x, f.z) * kRadToDeg;
  };
  auto turned = [](float from, float to) { return std::remainder(to - from, 360.0f); };
  const float start = around(), startFacing = facing();
  const Vec3 startOffset = s.mainCamera->position() - centre;

  s.seconds(1);
  EXPECT_NEAR(std::fabs(turned(start, around())), 30, 0.6);
  // Position and orientation turn together, and the camera keeps its distance and height.
  EXPECT_NEAR(turned(startFacing, facing()), turned(start, around()), 0.1);
  Vec3 offset = s.mainCamera->position() - centre;
  EXPECT_NEAR(offset.y, startOffset.y, 1e-3);
  EXPECT_NEAR(length(Vec3{offset.x, 0, offset.z}), length(Vec3{startOffset.x, 0, startOffset.z}), 1e-3);

  s.seconds(2);
  EXPECT_NEAR(std::fabs(turned(start, around())), 90, 1.0);

  // Frozen game time: the orbit stands still; it goes on when time runs again.
  const float frozenAt = around();
  s.host.engine().clock().setTimeScale(0);
  s.seconds(2);
  EXPECT_NEAR(turned(frozenAt, around()), 0, 1e-3);
  s.host.engine().clock().setTimeScale(0.5);
  s.frames(1);  // a scale change counts from the next frame
  const float slowFrom = around();
  s.seconds(2);
  EXPECT_NEAR(std::fabs(turned(slowFrom, around())), 30, 0.6);
  s.host.engine().clock().setTimeScale(1);
  EXPECT_EQ(s.faults(), 0u);
}
