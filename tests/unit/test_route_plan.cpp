// The passenger plan of the twenty bus levels and the seat table; then the route
// controller itself, run through every stop of every level and checked against the plan.
#include <gtest/gtest.h>

#include "route/passenger_names.h"
#include "route/passenger_plan.h"
#include "test_route_scene.h"

using namespace terminus;
using namespace terminus::test;

namespace {

struct Row {
  int level, count, first, second, third;
  int pickup, pick2, pick3, drop, drop2, drop3;  // announcement indices
};
// One row per level, as the levels were designed; the groups add up to the count.
const Row kLevels[] = {
    {1, 2, 2, 0, 0, 0, 1, 2, 3, 4, 5},         {2, 3, 3, 0, 0, 1, 2, 3, 4, 5, 6},
    {3, 3, 3, 0, 0, 2, 3, 4, 5, 6, 7},         {4, 4, 2, 2, 0, 3, 4, 5, 6, 7, 8},
    {5, 4, 2, 2, 0, 4, 5, 6, 7, 8, 9},         {6, 5, 3, 2, 0, 5, 6, 7, 8, 9, 10},
    {7, 6, 2, 2, 2, 6, 7, 8, 9, 10, 11},       {8, 5, 2, 2, 1, 7, 8, 9, 10, 11, 12},
    {9, 6, 2, 2, 2, 8, 9, 10, 11, 12, 13},     {10, 8, 3, 2, 3, 9, 10, 11, 12, 13, 14},
    {11, 2, 2, 0, 0, 10, 11, 12, 13, 14, 15},  {12, 3, 3, 0, 0, 11, 12, 13, 14, 15, 16},
    {13, 3, 3, 0, 0, 12, 13, 14, 15, 16, 17},  {14, 4, 2, 2, 0, 13, 14, 15, 16, 17, 18},
    {15, 4, 2, 2, 0, 14, 13, 12, 11, 10, 9},   {16, 4, 2, 2, 0, 15, 14, 13, 12, 11, 10},
    {17, 6, 3, 3, 0, 16, 15, 14, 13, 12, 11},  {18, 8, 3, 2, 3, 17, 16, 15, 14, 13, 12},
    {19, 9, 3, 3, 3, 18, 17, 16, 15, 14, 13},  {20, 9, 3, 3, 3, 19, 18, 17, 16, 15, 14},
};

}  // namespace

TEST(PassengerPlan, EveryLevelsCountGroupsAndAnnouncements) {
  for (const Row& r : kLevels) {
    SCOPED_TRACE(r.level);
    EXPECT_EQ(plan::passengerCount(r.level), r.count);
    EXPECT_EQ(plan::threeInFirstGroup(r.level) ? 3 : 2, r.first);
    EXPECT_EQ(plan::secondGroupSize(r.level), r.second);
    EXPECT_EQ(plan::thirdGroupSize(r.level), r.third);
    // Levels 1, 11 and the three-passenger levels place one group; the counts leave nobody
    // out on levels that have later groups.
    using plan::Stop;
    EXPECT_EQ(plan::announcementIndex(Stop::Pickup, r.level), r.pickup);
    EXPECT_EQ(plan::announcementIndex(Stop::Pick2, r.level), r.pick2);
    EXPECT_EQ(plan::announcementIndex(Stop::Pick3, r.level), r.pick3);
    EXPECT_EQ(plan::announcementIndex(Stop::Drop, r.level), r.drop);
    EXPECT_EQ(plan::announcementIndex(Stop::Drop2, r.level), r.drop2);
    EXPECT_EQ(plan::announcementIndex(Stop::Drop3, r.level), r.drop3);
  }
  for (int outside : {0, -1, 21, 100}) {
    EXPECT_EQ(plan::passengerCount(outside), 0) << outside;
  }
}

TEST(SeatTable, NamesAreExactAndCivilianMale01NeverLeavesThroughDropTriggers) {
  struct Row {
    const char* name;
    int figure;  // -1: not a passenger
    bool dropTrigger;
  };
  const Row rows[] = {
      {"Model_M_Salesman_01", 0, true}, {"Security_officer_Male01", 1, true}, {"Civilian_Female02", 2, true},
      {"Female_Parabole_A", 3, true},   {"Civilian_Male04", 4, true},         {"Girl_Parabole_A", 5, true},
      {"Civilian_Male03", 6, true},     {"NewsReader", 7, true},              {"Boy_Parabole_A", 8, true},
      {"Civilian_Mother", 9, true},     {"Civilian_Female01", 10, true},      {"Civilian_Father", 11, true},
      {"Model_Girl", 12, true},         {"Civilian_Janitor", 13, true},       {"Male_Parabole_A", 14, true},
      {"Model_Boy", 15, true},          {"Civilian_Male01", 16, false},
      // Not passengers: another case, anything before or after, a prefix.
      {"newsreader", -1, false},        {"NewsReader ", -1, false},           {"NewsReader (1)", -1, false},
      {"Civilian_Male0", -1, false},    {"", -1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto p = findPassenger(r.name);
    ASSERT_EQ(p.has_value(), r.figure >= 0);
    if (p) {
      EXPECT_EQ(p->seatedFigure, r.figure);
      EXPECT_EQ(p->leavesThroughDropTriggers, r.dropTrigger);
    }
  }
  EXPECT_EQ(std::size(kPassengerNames), 17u);
}

namespace {

// Passenger indices from..to-1 that a level of `count` passengers has, as "2,3".
std::string indices(std::initializer_list<std::pair<int, int>> ranges, int count) {
  std::string out;
  for (int i = 0; i < count; ++i)
    for (auto [from, to] : ranges)
      if (i >= from && i < to) {
        out += (out.empty() ? "" : ",") + std::to_string(i);
        break;
      }
  return out;
}

// One stop as the route runs it, timed from the entry: when its passengers are sent (or come
// out), when the bus is released, when the next group waits (0: none is placed here), and
// when every part of it has ended.
struct StopRun {
  const char* tag;
  double act, release, place, end;
};
const StopRun kStops[] = {
    {"Pickup", 1.0, 17.0, 22.0, 24.0},  {"Pick_2", 0.7, 15.72, 20.72, 22.72}, {"Pick_3", 1.0, 22.0, 0, 29.0},
    {"Drop", 1.5, 10.0, 0, 15.0},       {"Drop_2", 1.1, 9.6, 0, 14.6},        {"Drop_3", 1.1, 9.6, 0, 14.6},
};

}  // namespace

TEST(RouteController, EveryLevelPlacesSendsAndLetsOutItsPassengersStopByStop) {
  std::vector<Row> rows(std::begin(kLevels), std::end(kLevels));
  // Outside the plan: no passengers, and no station where the index falls off the list;
  // each stop still holds the bus, opens the doors and shows the stop camera.
  rows.push_back({0, 0, 0, 0, 0, -1, 0, 1, 2, 3, 4});
  rows.push_back({21, 0, 0, 0, 0, 20, 19, 18, 17, 16, 15});

  for (const Row& r : rows) {
    SCOPED_TRACE("level " + std::to_string(r.level));
    RouteScene s(r.level);
    s.start();
    s.seconds(2.05);
    EXPECT_EQ(s.controller->passengers.size(), r.count);
    EXPECT_EQ(s.controller->counter, r.first);
    EXPECT_EQ(s.waiting(), indices({{0, r.first}}, r.count));

    const int c = r.count;
    const std::string waitingAfter[] = {indices({{r.first, r.first + r.second}}, c),
                                        indices({{c - r.third, c}}, c)};
    const std::string sentBy[] = {
        indices({{0, r.first}}, c), indices({{0, r.first + r.second}}, c),
        indices({{0, r.first + r.second}, {c - r.third, c}}, c)};
    const std::string outAt[] = {indices({{0, 2}}, c), indices({{2, 4}}, c), indices({{c - 2, c}}, c)};

    for (int k = 0; k < 6; ++k) {
      const StopRun& stop = kStops[k];
      SCOPED_TRACE(stop.tag);
      s.enter(stop.tag);
      const double t0 = s.now();
      auto runTo = [&](double t) {
        while (s.now() < t0 + t - 1e-9) s.frames(1);
      };
      EXPECT_TRUE(s.body->isKinematic());
      EXPECT_TRUE(s.stopCamera->activeSelf());
      EXPECT_FALSE(s.mainCamera->activeSelf());

      runTo(stop.act + 0.05);
      EXPECT_TRUE(s.frontDoor->getBool("DoorOpen"));
      EXPECT_TRUE(s.backDoor->getBool("DoorOpen"));
      if (k < 3) {
        EXPECT_EQ(s.walking(), sentBy[k]);
        EXPECT_TRUE(s.seats[8]->activeSelf());
      } else {
        EXPECT_EQ(s.comingOut(), outAt[k - 3]);
      }
      EXPECT_TRUE(s.body->isKinematic());

      runTo(stop.release - 0.05);  // the doors stay open until the release, not before
      EXPECT_TRUE(s.body->isKinematic());
      EXPECT_TRUE(s.frontDoor->getBool("DoorOpen"));
      runTo(stop.release + 0.05);
      EXPECT_FALSE(s.body->isKinematic());
      EXPECT_TRUE(s.frontDoor->getBool("DoorClose"));
      if (k >= 3) {
        EXPECT_EQ(s.comingOut(), "");
      }
      if (stop.place > 0) {
        runTo(stop.place + 0.05);
        EXPECT_EQ(s.waiting(), waitingAfter[k]);
      }
      runTo(stop.end + 0.1);
      EXPECT_TRUE(s.mainCamera->activeSelf());
      EXPECT_FALSE(s.stopCamera->activeSelf());
      EXPECT_FALSE(s.seats[0]->activeSelf());
    }

    std::string stations;
    for (int index : {r.pickup, r.pick2, r.pick3, r.drop, r.drop2, r.drop3})
      if (index >= 0 && index < 20) stations += (stations.empty() ? "" : ",") + stationClip(index);
    EXPECT_EQ(s.announced(), stations);
    EXPECT_EQ(s.controller->counter, r.first);
    EXPECT_EQ(s.faults(), 0u);
  }
}
