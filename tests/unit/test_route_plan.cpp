// The passenger plan of the twenty bus levels and the seat table.
#include <gtest/gtest.h>

#include "route/passenger_names.h"
#include "route/passenger_plan.h"

using namespace terminus;

TEST(PassengerPlan, EveryLevelsCountGroupsAndAnnouncements) {
  struct Row {
    int level, count, first, second, third;
    int pickup, pick2, pick3, drop, drop2, drop3;  // announcement indices
  };
  // One row per level, as the levels were designed; the groups add up to the count.
  const Row rows[] = {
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
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    EXPECT_EQ(plan::passengerCount(r.level), r.count);
    EXPECT_EQ(plan::threeInFirstGroup(r.level) ? 3 : 2, r.first);
    EXPECT_EQ(plan::secondGroupSize(r.level), r.second);
    EXPECT_EQ(plan::thirdGroupSize(r.level), r.third);
    // Levels 1, 11 and the three-passenger levels place one group; the counts leave nobody
    // out on levels that have later groups.
    if (r.second + r.third > 0) {
      EXPECT_EQ(r.first + r.second + r.third, r.count);
    }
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
      {"Model_M_Salesman_01", 0, true}, {"NewsReader", 7, true},     {"Model_Boy", 15, true},
      {"Civilian_Male01", 16, false},   {"newsreader", -1, false},   {"NewsReader ", -1, false},
      {"NewsReader (1)", -1, false},    {"Civilian_Male0", -1, false}, {"", -1, false},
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
  // Seventeen names, each its own figure.
  bool seen[17] = {};
  for (const auto& p : kPassengerNames) {
    ASSERT_GE(p.seatedFigure, 0);
    ASSERT_LT(p.seatedFigure, 17);
    EXPECT_FALSE(seen[p.seatedFigure]);
    seen[p.seatedFigure] = true;
  }
}
