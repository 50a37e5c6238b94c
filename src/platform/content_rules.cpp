/*
 * Tests numbers against value rules, giving nullopt for a pass and otherwise a message with the
 * expected bound and the actual value.
 */
#include "platform/content_rules.h"

#include <cmath>
#include <sstream>

namespace terminus::rules {

namespace detail {
std::string entryLabel(size_t i, size_t count) {
  // A lone object gets no prefix; index 1 of 3 gives "entry 1: ".
  return count > 1 || i > 0 ? "entry " + std::to_string(i) + ": " : std::string();
}
}  // namespace detail

namespace {
// Stream formatting keeps 0.5 as "0.5", where std::to_string gives "0.500000".
std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

std::optional<std::string> checkValue(double value, const Above& r) {
  // Positive infinity would pass the comparison alone.
  if (std::isfinite(value) && value > r.bound) return std::nullopt;
  return "expected a number above " + number(r.bound) + ", got " + number(value);
}

std::optional<std::string> checkValue(double value, const NotBelow& r) {
  if (std::isfinite(value) && value >= r.bound) return std::nullopt;
  return "expected a number of " + number(r.bound) + " or more, got " + number(value);
}

std::optional<std::string> checkValue(double value, const Within& r) {
  // NaN fails both comparisons, so it is rejected without isfinite.
  if (value >= r.low && value <= r.high) return std::nullopt;
  return "expected a number from " + number(r.low) + " to " + number(r.high) + ", got " + number(value);
}

}  // namespace terminus::rules
