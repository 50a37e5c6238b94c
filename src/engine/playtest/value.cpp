/*
 * Converts values to text and script text to values, and decides whether a value read from the
 * game meets an expectation. compareValue is the centre: the type of the actual value selects how
 * the expected text is parsed and which operators make sense. Its Verdict carries the outcome plus
 * a message, which stays empty for an ordinary pass or fail and is filled when the comparison
 * itself makes no sense. The parsers return no value unless the whole text fits, so trailing
 * characters are an error and not ignored.
 */
#include "engine/playtest/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace terminus::playtest {

namespace {

struct OpName {
  const char* text;
  CompareOp op;
};
// Serves both directions, text to operator and back. Lookups compare the whole text, so "<" cannot
// match the start of "<=" and the order of entries does not matter.
constexpr OpName kOps[] = {
    {"==", CompareOp::Eq}, {"!=", CompareOp::Ne},       {"<", CompareOp::Lt},
    {"<=", CompareOp::Le}, {">", CompareOp::Gt},        {">=", CompareOp::Ge},
    {"contains", CompareOp::Contains},                  {"!contains", CompareOp::NotContains},
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first. It
// does accept "inf" and "nan", which the finite check turns away.
std::optional<double> parsePlainNumber(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double d = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// Euler angles live in [0, 360): 359.9999 and 0 are the same angle.
double angleGap(double a, double b) {
  // The shorter way round the circle: 350 and 10 differ by 340, which becomes 20. Whole turns drop
  // out, so -90 and 270 have a gap of 0.
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

Verdict problem(std::string what) { return {false, std::move(what)}; }

// The tolerance loosens ==, <= and >= and tightens !=, while < and > ignore it. `angles` affects
// the gap alone, so orderings compare the angles as plain numbers.
Verdict compareNumbers(double a, CompareOp op, double e, double tol, bool angles) {
  double gap = angles ? angleGap(a, e) : std::fabs(a - e);
  switch (op) {
    case CompareOp::Eq: return {gap <= tol, {}};
    case CompareOp::Ne: return {gap > tol, {}};
    case CompareOp::Lt: return {a < e, {}};
    case CompareOp::Le: return {a <= e + tol, {}};
    case CompareOp::Gt: return {a > e, {}};
    case CompareOp::Ge: return {a >= e - tol, {}};
    default: return problem("a number is compared with ==, !=, <, <=, > or >=");
  }
}

// Relative for large numbers, with a floor for small ones: 250 allows 0.0025, while 0.5 and 0 both
// allow 0.00001. Without the floor, an expected 0 would demand an exact match.
double defaultTolerance(double expected) { return 1e-5 * std::max(1.0, std::fabs(expected)); }

}  // namespace

std::optional<CompareOp> compareOpFromText(std::string_view text) {
  for (auto& o : kOps)
    if (text == o.text) return o.op;
  return std::nullopt;
}

const char* compareOpText(CompareOp op) {
  for (auto& o : kOps)
    if (o.op == op) return o.text;
  return "?";
}

std::string formatNumber(double d) {
  if (!std::isfinite(d)) return std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", d);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  // This must come before the next test, so that a tiny negative number is also recognised as
  // hidden: -0.0000001 goes from "-0" to "0" and then to "-1e-07".
  if (s == "-0") s = "0";
  // Tiny but not zero: six decimals would hide it.
  if (s == "0" && d != 0) {
    std::snprintf(buf, sizeof buf, "%g", d);
    s = buf;
  }
  return s;
}

// A vector prints as three numbers with spaces between, a form parseVec3 can read back.
std::string formatValue(const Value& v) {
  struct Printer {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return formatNumber(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(Vec3 p) const {
      return formatNumber(p.x) + " " + formatNumber(p.y) + " " + formatNumber(p.z);
    }
    std::string operator()(const Value::List& l) const {
      std::string out = "[";
      for (size_t i = 0; i < l.size(); ++i) out += (i ? ", " : "") + l[i];
      return out + "]";
    }
  };
  return std::visit(Printer{}, v.data);
}

// Also accepts a fraction, so a script can write 1/3 exactly. The first slash splits it, and a
// second one makes the divisor unreadable. A zero divisor or a quotient too large for a double
// gives no value.
std::optional<double> parseNumber(std::string_view text) {
  text = trim(text);
  auto slash = text.find('/');
  if (slash == std::string_view::npos) return parsePlainNumber(text);
  auto num = parsePlainNumber(text.substr(0, slash));
  auto den = parsePlainNumber(text.substr(slash + 1));
  if (!num || !den || *den == 0 || !std::isfinite(*num / *den)) return std::nullopt;
  return *num / *den;
}

// Strict on purpose of exactness: "5.0" and numbers beyond 64 bits give no value. compareValue
// then tries parseNumber instead, while an index in a subject is refused.
std::optional<int64_t> parseInteger(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<bool> parseBool(std::string_view text) {
  text = trim(text);
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

// Brackets and commas count as spaces, so "(1, 2, 3)" and "1 2 3" are the same vector. Components
// are plain numbers; fractions are not accepted here.
std::optional<Vec3> parseVec3(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == '(' || c == ')' || c == ',') c = ' ';
  double v[3];
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    while (at < s.size() && s[at] == ' ') ++at;
    size_t end = s.find(' ', at);
    if (end == std::string::npos) end = s.size();
    // With fewer than three numbers this piece is empty, which parsePlainNumber refuses. A fourth
    // number is caught after the loop.
    auto d = parsePlainNumber(std::string_view(s).substr(at, end - at));
    if (!d) return std::nullopt;
    v[i] = *d;
    at = end;
  }
  if (!trim(std::string_view(s).substr(at)).empty()) return std::nullopt;
  return Vec3{float(v[0]), float(v[1]), float(v[2])};
}

Verdict compareValue(const Value& actual, CompareOp op, std::string_view expected, std::optional<double> tolerance) {
  expected = trim(expected);
  bool isEq = op == CompareOp::Eq || op == CompareOp::Ne;
  bool wantsEqual = op == CompareOp::Eq;

  // Settled before the types are looked at, so any value can be tested for absence. The word is
  // reserved: a text value reading "none" does not equal it.
  if (expected == "none" && isEq) return {actual.none() == wantsEqual, {}};

  // A missing value differs from everything and contains nothing, so != and !contains pass. All
  // other operators fail without a message.
  if (actual.none()) {
    if (isEq) return {!wantsEqual, {}};
    if (op == CompareOp::NotContains) return {true, {}};
    return {false, {}};
  }

  if (auto* b = std::get_if<bool>(&actual.data)) {
    auto e = parseBool(expected);
    if (!e) return problem("a flag is compared with true or false, not '" + std::string(expected) + "'");
    if (!isEq) return problem("a flag is compared with == or !=");
    return {(*b == *e) == wantsEqual, {}};
  }

  if (auto* i = std::get_if<int64_t>(&actual.data)) {
    auto whole = parseInteger(expected);
    // Whole numbers are compared as integers because a double cannot hold every large one:
    // 9007199254740993 would round to 9007199254740992. The contains operators leave the switch
    // and get their message from compareNumbers.
    if (whole && !tolerance) {
      switch (op) {
        case CompareOp::Eq: return {*i == *whole, {}};
        case CompareOp::Ne: return {*i != *whole, {}};
        case CompareOp::Lt: return {*i < *whole, {}};
        case CompareOp::Le: return {*i <= *whole, {}};
        case CompareOp::Gt: return {*i > *whole, {}};
        case CompareOp::Ge: return {*i >= *whole, {}};
        default: break;
      }
    }
    auto e = parseNumber(expected);
    if (!e) return problem("expected a number, not '" + std::string(expected) + "'");
    // Reached for fractions, decimals or an explicit tolerance, so 3 > 5/2 passes. Unlike for
    // doubles, the tolerance defaults to 0 because the actual value has no rounding.
    return compareNumbers(double(*i), op, *e, tolerance.value_or(0), false);
  }

  if (auto* d = std::get_if<double>(&actual.data)) {
    auto e = parseNumber(expected);
    if (!e) return problem("expected a number, not '" + std::string(expected) + "'");
    return compareNumbers(*d, op, *e, tolerance.value_or(defaultTolerance(*e)), actual.angles);
  }

  if (auto* v = std::get_if<Vec3>(&actual.data)) {
    auto e = parseVec3(expected);
    if (!e) return problem("expected three numbers (x y z), not '" + std::string(expected) + "'");
    if (!isEq) return problem("a vector is compared with == or !=");
    bool same = true;
    const float a[3] = {v->x, v->y, v->z}, b[3] = {e->x, e->y, e->z};
    for (int k = 0; k < 3; ++k) {
      // Each component gets a tolerance from its own expected number, so a large x does not loosen
      // the check on y. One component outside it makes the vectors differ.
      double tol = tolerance.value_or(defaultTolerance(b[k]));
      double gap = actual.angles ? angleGap(a[k], b[k]) : std::fabs(double(a[k]) - double(b[k]));
      if (gap > tol) same = false;
    }
    return {same == wantsEqual, {}};
  }

  // Text is matched exactly, including case, against the trimmed expectation.
  if (auto* s = std::get_if<std::string>(&actual.data)) {
    switch (op) {
      case CompareOp::Eq: return {*s == expected, {}};
      case CompareOp::Ne: return {*s != expected, {}};
      case CompareOp::Contains: return {s->find(expected) != std::string::npos, {}};
      case CompareOp::NotContains: return {s->find(expected) == std::string::npos, {}};
      default: return problem("a text is compared with ==, !=, contains or !contains");
    }
  }

  // Every other type has returned above, so the value must be a list by now.
  const auto& list = std::get<Value::List>(actual.data);
  if (op != CompareOp::Contains && op != CompareOp::NotContains)
    return problem("a list is checked with contains or !contains (its size is .count)");
  // The text must lie within a single entry; it cannot span two. For an empty list, contains fails
  // and !contains passes.
  bool found = false;
  for (auto& entry : list)
    if (entry.find(expected) != std::string::npos) found = true;
  return {found == (op == CompareOp::Contains), {}};
}

}  // namespace terminus::playtest
