#include "engine/scene_json.h"

#include <set>
#include <vector>

namespace terminus {

using nlohmann::json;

namespace {

constexpr int kMaxJsonDepth = 512;  // far beyond any scene; keeps hostile nesting cheap

struct TooDeep {};

// Follows the parser through nested containers to name where a duplicate key sits. Each
// level keeps only its own step (a key or an element count); the pointer is spelled out
// only for the error, so deep documents cost no more than their size.
class DuplicateKeyWatch {
 public:
  bool event(int depth, json::parse_event_t ev, const json& parsed) {
    switch (ev) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        if (depth >= kMaxJsonDepth) throw TooDeep{};
        frames_.push_back({ev == json::parse_event_t::array_start, 0, {}, {}});
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        frames_.pop_back();
        elementDone();
        break;
      case json::parse_event_t::key: {
        Frame& f = frames_.back();
        f.key = parsed.get<std::string>();
        if (!f.keys.insert(f.key).second && error_.empty()) {
          std::string at = containerPointer();
          error_ = (at.empty() ? std::string("the top level") : at) + ": the key \"" + f.key + "\" appears twice";
        }
        break;
      }
      case json::parse_event_t::value:
        elementDone();
        break;
    }
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  struct Frame {
    bool array;
    std::size_t count;  // elements done, for arrays
    std::string key;    // the key being read, for objects
    std::set<std::string> keys;
  };
  // The pointer of the innermost container: each outer level's step into the next.
  std::string containerPointer() const {
    std::string out;
    for (std::size_t i = 0; i + 1 < frames_.size(); ++i)
      out = frames_[i].array ? pointerIndex(out, frames_[i].count) : pointerKey(out, frames_[i].key);
    return out;
  }
  void elementDone() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
  }
  std::vector<Frame> frames_;
  std::string error_;
};

}  // namespace

bool parseContentJson(std::string_view text, json& out, std::string& error) {
  DuplicateKeyWatch watch;
  try {
    out = json::parse(text.begin(), text.end(),
                      [&](int depth, json::parse_event_t ev, json& parsed) { return watch.event(depth, ev, parsed); });
  } catch (const TooDeep&) {
    error = "values nest deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    out = nullptr;
    return false;
  } catch (const json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error ..."
    std::string what = e.what();
    auto at = what.find(" at line ");
    error = "not valid JSON: " + (at == std::string::npos ? what : what.substr(at + 4));
    out = nullptr;
    return false;
  }
  if (!watch.error().empty()) {
    error = watch.error();
    out = nullptr;
    return false;
  }
  return true;
}

std::string pointerKey(const std::string& base, std::string_view key) {
  std::string out = base;
  out += '/';
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string pointerIndex(const std::string& base, std::size_t index) { return base + "/" + std::to_string(index); }

std::string describeJson(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    case json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      std::string cut = s.size() > 40 ? s.substr(0, 40) + "..." : s;
      return json(cut).dump(-1, ' ', false, json::error_handler_t::replace);
    }
    case json::value_t::array:
      return "an array of " + std::to_string(v.size());
    case json::value_t::object:
      return "an object";
    default:
      return v.dump();
  }
}

}  // namespace terminus
