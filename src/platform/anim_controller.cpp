/*
 * Turns rule texts into AnimRule values and moves child transforms by them. update parses the
 * rules at first use and picks the first that holds; when the choice changes, beginPose records
 * where the targets stand, and apply blends from there by the elapsed time. Setting a parameter
 * only writes the map, so it takes effect at the next update.
 */
#include "platform/anim_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/scene_object.h"

namespace terminus {

// -- rule text --------------------------------------------------------------------------

namespace {

struct Token {
  std::string text;
  size_t column;  // from 1
};

bool isSymbol(char c) { return c == '|' || c == ',' || c == '&' || c == '!'; }

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '>') {
      out.push_back({"->", i + 1});
      i += 2;
    } else if (isSymbol(c)) {
      out.push_back({std::string(1, c), i + 1});
      ++i;
    } else {
      // A word ends at a blank, a symbol or "->", so a single minus stays inside it: "-25" is one
      // word, while "A->B" gives three tokens.
      size_t from = i;
      while (i < s.size() && s[i] != ' ' && s[i] != '\t' && !isSymbol(s[i]) &&
             !(s[i] == '-' && i + 1 < s.size() && s[i + 1] == '>'))
        ++i;
      out.push_back({std::string(s.substr(from, i - from)), from + 1});
    }
  }
  return out;
}

bool isKeyword(std::string_view w) { return w == "at" || w == "turn" || w == "over"; }

bool isParameterName(std::string_view w) {
  if (w.empty() || isKeyword(w)) return false;
  return std::all_of(w.begin(), w.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

class RuleParser {
 public:
  explicit RuleParser(std::string_view text) : tokens_(tokenize(text)), end_(text.size() + 1) {}

  std::optional<std::string> parse(AnimRule& rule) {
    rule = {};
    // A text that begins with "->" has no conditions, and its rule then always holds.
    if (!at("->")) {
      do {
        AnimRule::Condition c;
        if (take("!")) c.value = false;
        if (!isParameterName(peek())) return expected("a parameter name");
        c.parameter = next();
        rule.when.push_back(std::move(c));
      } while (take("&"));
    }
    if (!take("->")) return expected("'&' or '->'");
    do {
      std::vector<AnimTargetPose> pose;
      do {
        AnimTargetPose t;
        // The empty test must come first: it means the end of the text, and next reads its token
        // without a bounds check.
        if (peek().empty() || isKeyword(peek()) || peek() == "->" || (peek().size() == 1 && isSymbol(peek()[0])))
          return expected("a target (a child's name, or '.')");
        t.target = next();
        bool any = false;
        // at and turn may come in either order; a repeated one replaces the earlier value.
        for (;;) {
          if (take("at")) {
            if (auto e = vec(t.position.emplace(), "at")) return e;
          } else if (take("turn")) {
            if (auto e = vec(t.rotation.emplace(), "turn")) return e;
          } else {
            break;
          }
          any = true;
        }
        if (!any) return expected("'at' or 'turn' after '" + t.target + "'");
        pose.push_back(std::move(t));
      } while (take(","));
      rule.poses.push_back(std::move(pose));
    } while (take("|"));
    if (take("over")) {
      if (!number(rule.blend) || rule.blend < 0) return expected("a blend time in seconds (0 or more) after 'over'");
    }
    if (pos_ < tokens_.size()) return expected("the end of the rule");
    // With no blend time, update would jump to the next pose on every call.
    if (rule.poses.size() > 1 && !(rule.blend > 0)) return std::string("a rule of several poses needs 'over' with a time above 0");
    return std::nullopt;
  }

 private:
  std::string_view peek() const { return pos_ < tokens_.size() ? std::string_view(tokens_[pos_].text) : std::string_view{}; }
  bool at(std::string_view w) const { return peek() == w; }
  std::string next() { return tokens_[pos_++].text; }
  bool take(std::string_view w) {
    if (!at(w)) return false;
    ++pos_;
    return true;
  }
  std::optional<std::string> expected(const std::string& what) const {
    // At the end of the text the column is one past the last character: 11 for a text of 10.
    size_t column = pos_ < tokens_.size() ? tokens_[pos_].column : end_;
    std::string found = pos_ < tokens_.size() ? "'" + tokens_[pos_].text + "'" : "the end";
    return "column " + std::to_string(column) + ": expected " + what + ", found " + found;
  }
  bool number(double& out) {
    if (pos_ >= tokens_.size()) return false;
    const std::string& w = tokens_[pos_].text;
    char* stop = nullptr;
    double v = std::strtod(w.c_str(), &stop);
    // The whole word must be a finite number, so "5s" and "inf" are refused.
    if (w.empty() || stop != w.c_str() + w.size() || !std::isfinite(v)) return false;
    out = v;
    ++pos_;
    return true;
  }
  std::optional<std::string> vec(Vec3& out, const char* after) {
    double x, y, z;
    if (!number(x) || !number(y) || !number(z)) return expected(std::string("three numbers after '") + after + "'");
    out = {float(x), float(y), float(z)};
    return std::nullopt;
  }

  std::vector<Token> tokens_;
  size_t end_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<std::string> parseAnimRule(std::string_view text, AnimRule& out) { return RuleParser(text).parse(out); }

// -- parameters -------------------------------------------------------------------------

void AnimController::setBool(std::string_view name, bool value) {
  auto it = params_.find(name);
  if (it == params_.end()) params_.emplace(std::string(name), value);
  else it->second = value;
}

bool AnimController::getBool(std::string_view name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second;
}

const std::vector<AnimRule>* AnimController::parsedRules(std::string* error) const {
  // Either result is kept, so a failed parse is not tried again and later edits to rules have no
  // effect. One bad rule leaves the controller without any.
  if (!parsed_ && parseError_.empty()) {
    std::vector<AnimRule> out(size_t(rules.size()));
    for (int i = 0; i < rules.size(); ++i)
      if (auto e = parseAnimRule(rules[i], out[size_t(i)])) {
        parseError_ = "rules[" + std::to_string(i) + "]: " + *e;
        break;
      }
    if (parseError_.empty()) parsed_ = std::move(out);
  }
  if (error) *error = parseError_;
  return parsed_ ? &*parsed_ : nullptr;
}

bool AnimController::mentionsParameter(std::string_view name) const {
  const auto* rs = parsedRules();
  if (!rs) return false;
  for (const auto& r : *rs)
    for (const auto& c : r.when)
      if (c.parameter == name) return true;
  return false;
}

// -- update -----------------------------------------------------------------------------

int AnimController::firstMatching() const {
  // Relies on update having called parsedRules first. A rule with no conditions matches at once,
  // so rules listed after it are not reached.
  const auto& rs = *parsed_;
  for (size_t i = 0; i < rs.size(); ++i) {
    bool holds = std::all_of(rs[i].when.begin(), rs[i].when.end(),
                             [&](const AnimRule::Condition& c) { return getBool(c.parameter) == c.value; });
    if (holds) return int(i);
  }
  return -1;
}

SceneObject* AnimController::resolve(const std::string& target) {
  // A missing child is stored as null too, so its fault is reported once and not at every pose.
  if (auto it = targets_.find(target); it != targets_.end()) return it->second;
  SceneObject* o = &object();
  if (target != ".") {
    std::string_view rest = target;
    // Walks one name per turn: "Doors/Front" looks for Doors, then for Front inside it, and stops
    // at the first name not found.
    while (o && !rest.empty()) {
      size_t slash = rest.find('/');
      o = o->findChild(rest.substr(0, slash));
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
  }
  if (!o) reportContentFault("AnimController on '" + object().path() + "' has no child '" + target + "' to pose");
  targets_.emplace(target, o);
  return o;
}

void AnimController::beginPose() {
  blends_.clear();
  settled_ = false;
  elapsed_ = 0;
  if (chosen_ < 0) return;
  // Starting from the present transform lets a rule change in mid-blend go on without a jump. The
  // stored pointer to t stays valid because parsed_ is not rebuilt.
  for (const auto& t : (*parsed_)[size_t(chosen_)].poses[size_t(step_)])
    if (SceneObject* o = resolve(t.target)) blends_.push_back({o, &t, o->localPosition(), o->localRotation()});
}

void AnimController::apply(double t) {
  for (const auto& b : blends_) {
    if (b.to->position) b.object->setLocalPosition(lerp(b.fromPosition, *b.to->position, float(t)));
    if (b.to->rotation) b.object->setLocalRotation(slerp(b.fromRotation, Quat::fromEuler(*b.to->rotation), float(t)));
  }
}

void AnimController::update(double seconds) {
  if (!activeAndEnabled()) return;
  std::string error;
  const auto* rs = parsedRules(&error);
  if (!rs) {
    if (!faultReported_) reportContentFault("AnimController on '" + object().path() + "': " + error);
    faultReported_ = true;
    return;
  }
  int r = firstMatching();
  if (r != chosen_) {
    chosen_ = r;
    step_ = 0;
    // Also called when no rule holds: it then just drops the blends, and the targets stay where
    // they are.
    beginPose();
  }
  if (chosen_ < 0 || settled_) return;
  const AnimRule& rule = (*rs)[size_t(chosen_)];
  if (seconds > 0) elapsed_ += seconds;
  // Frame times are rounded nanoseconds: a blend that has had its time is done.
  double t = rule.blend > 0 ? elapsed_ / rule.blend : 1.0;
  if (t >= 1.0 - 1e-9) t = 1.0;
  if (t <= 0) return;
  apply(t);
  if (t < 1.0) return;
  if (rule.poses.size() > 1) {
    // Taken before beginPose resets elapsed_, so the overrun counts towards the next pose. With a
    // blend of 0.4 and 0.45 elapsed, the next pose starts at 0.05 and the cycle keeps its pace.
    double over = elapsed_ - rule.blend;
    step_ = int((size_t(step_) + 1) % rule.poses.size());
    beginPose();
    elapsed_ = std::max(0.0, over);
  } else {
    // Later updates stop early from here on, leaving the targets alone until another rule is
    // chosen.
    settled_ = true;
  }
}

}  // namespace terminus
