#pragma once
// Value: what the play-test runner reads from a running game (a flag, a number, a text, a
// vector, a list of texts, or nothing), how it prints, and how an expectation compares it
// with the value written in a script.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/math.h"

namespace terminus::playtest {

/// A value read from the game. `std::monostate` is "none": an absent saved key, a null
/// reference.
struct Value {
  using List = std::vector<std::string>;
  std::variant<std::monostate, bool, int64_t, double, std::string, Vec3, List> data;
  /// Euler degrees: numbers compare modulo 360.
  bool angles = false;

  // Implicit on purpose, so readers return plain values.
  Value() = default;
  Value(bool v) : data(v) {}                        // NOLINT
  Value(int32_t v) : data(int64_t(v)) {}            // NOLINT
  Value(int64_t v) : data(v) {}                     // NOLINT
  Value(uint64_t v) : data(int64_t(v)) {}           // NOLINT
  Value(float v) : data(double(v)) {}               // NOLINT
  Value(double v) : data(v) {}                      // NOLINT
  Value(std::string v) : data(std::move(v)) {}      // NOLINT
  Value(const char* v) : data(std::string(v)) {}    // NOLINT
  Value(Vec3 v, bool isAngles = false) : data(v), angles(isAngles) {}  // NOLINT
  Value(List v) : data(std::move(v)) {}             // NOLINT

  bool none() const { return std::holds_alternative<std::monostate>(data); }
};

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge, Contains, NotContains };

/// The operator as written ("==", "contains"), or null when `text` is none.
std::optional<CompareOp> compareOpFromText(std::string_view text);
const char* compareOpText(CompareOp op);

/// How a value prints in failure lines and dumps ("true", "3", "1.5 0 2", "none").
std::string formatValue(const Value& v);
/// A number as a script would write it: at most six decimals, no trailing zeros.
std::string formatNumber(double d);

/// The outcome of one comparison. `problem` is set when the expected text cannot be
/// compared with the value at all (a word where a number belongs, `<` on a text).
struct Verdict {
  bool holds = false;
  std::string problem;
};

/// Numbers compare within `tolerance` when given, else within 1e-5 (relative above 1);
/// integers compare exactly unless a tolerance is given. Vectors compare per component.
Verdict compareValue(const Value& actual, CompareOp op, std::string_view expected, std::optional<double> tolerance);

/// Parses "1 2 3", "1, 2, 3" or "(1, 2, 3)"; null when it is not three finite numbers.
std::optional<Vec3> parseVec3(std::string_view text);
/// Parses a finite number, also a fraction "1/30"; null otherwise.
std::optional<double> parseNumber(std::string_view text);
/// Parses a whole number that fits in 64 bits; null otherwise.
std::optional<int64_t> parseInteger(std::string_view text);
/// Parses "true" or "false"; null otherwise.
std::optional<bool> parseBool(std::string_view text);

}  // namespace terminus::playtest
