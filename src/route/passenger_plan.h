#pragma once
// The passenger plan of the twenty bus levels: how many passengers a level has, how they
// are grouped over the boarding stops, and which station each stop announces. Each set is
// an explicit list of level numbers, as the levels were designed.
#include <initializer_list>
#include <string_view>

namespace terminus::plan {

constexpr bool levelIn(int level, std::initializer_list<int> levels) {
  for (int l : levels)
    if (l == level) return true;
  return false;
}

/// Passengers of a level; 0 for a level number outside the plan.
constexpr int passengerCount(int level) {
  if (levelIn(level, {1, 11})) return 2;
  if (levelIn(level, {2, 3, 12, 13})) return 3;
  if (levelIn(level, {4, 5, 14, 15, 16})) return 4;
  if (levelIn(level, {6, 8})) return 5;
  if (levelIn(level, {7, 9, 17})) return 6;
  if (levelIn(level, {10, 18})) return 8;
  if (levelIn(level, {19, 20})) return 9;
  return 0;
}

/// Levels whose first group (placed at set-up, sent at "Pickup") has three passengers.
constexpr bool threeInFirstGroup(int level) { return levelIn(level, {2, 3, 6, 10, 12, 13, 17, 18, 19, 20}); }

/// Size of the second group (placed after "Pickup", sent at "Pick_2"), starting at `counter`.
constexpr int secondGroupSize(int level) {
  if (levelIn(level, {4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 18})) return 2;
  if (levelIn(level, {17, 19, 20})) return 3;
  return 0;
}

/// Size of the third group (placed after "Pick_2", sent at "Pick_3"): the last entries.
constexpr int thirdGroupSize(int level) {
  if (levelIn(level, {7, 9})) return 2;
  if (levelIn(level, {8})) return 1;
  if (levelIn(level, {10, 18, 19, 20})) return 3;
  return 0;
}

/// Station announcements the plan uses: indices 0 to 19 into stationNames.
constexpr int kStationCount = 20;

/// Whether the plan has a station at this index. A level number outside 1 to 20 gives
/// indices past either end at some stops: such a stop announces nothing.
constexpr bool hasStation(int index) { return index >= 0 && index < kStationCount; }

/// Stops that end with an announcement, in the order of the announcement table.
enum class Stop { Pickup, Pick2, Pick3, Drop, Drop2, Drop3 };

/// Index into stationNames announced at a stop: routes of levels 15 and above run down the
/// list, the others up it.
constexpr int announcementIndex(Stop stop, int level) {
  const int step = int(stop);
  return level <= 14 ? level - 1 + step : level - 1 - step;
}

}  // namespace terminus::plan
