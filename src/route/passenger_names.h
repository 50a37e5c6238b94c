#pragma once
// The walking passengers the game knows, by exact object name, and the seated figure
// (index into PassengerSitting::passengers) each one turns into.
#include <optional>
#include <string_view>

namespace terminus {

struct PassengerName {
  std::string_view name;
  int seatedFigure;
  bool leavesThroughDropTriggers;  // DropPassengers hides itself when this walker touches it
};

inline constexpr PassengerName kPassengerNames[] = {
    {"Model_M_Salesman_01", 0, true}, {"Security_officer_Male01", 1, true}, {"Civilian_Female02", 2, true},
    {"Female_Parabole_A", 3, true},   {"Civilian_Male04", 4, true},         {"Girl_Parabole_A", 5, true},
    {"Civilian_Male03", 6, true},     {"NewsReader", 7, true},              {"Boy_Parabole_A", 8, true},
    {"Civilian_Mother", 9, true},     {"Civilian_Female01", 10, true},      {"Civilian_Father", 11, true},
    {"Model_Girl", 12, true},         {"Civilian_Janitor", 13, true},       {"Male_Parabole_A", 14, true},
    {"Model_Boy", 15, true},          {"Civilian_Male01", 16, false},
};

/// The passenger with exactly this name (case-sensitive, whole name), if any.
constexpr std::optional<PassengerName> findPassenger(std::string_view objectName) {
  for (const auto& p : kPassengerNames)
    if (p.name == objectName) return p;
  return std::nullopt;
}

}  // namespace terminus
