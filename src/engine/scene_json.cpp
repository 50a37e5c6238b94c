#include "engine/scene_json.h"

#include <set>
#include <vector>

namespace terminus {

using nlohmann::json;

namespace {

// Follows the parser through nested containers to name where a duplicate key sits.
class DuplicateKeyWatch {
 public:
  bool event(json::parse_event_t ev, const json& parsed) {
    switch (ev) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        frames_.push_back({ev == json::parse_event_t::array_start, childPointer(), 0, {}, {}});
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        frames_.pop_back();
        elementDone();
        break;
      case json::parse_event_t::key: {
        Frame& f = frames_.back();
        f.key = parsed.get<std::string>();
        if (!f.keys.insert(f.key).second && error_.empty())
          error_ = (f.pointer.empty() ? std::string("the top level") : f.pointer) + ": the key \"" + f.key +
                   "\" appears twice";
        break;
      }
      case json::parse_event_t::value: elementDone(); break;
    }
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  struct Frame {
    bool array;
    std::string pointer;
    std::size_t count;
    std::string key;
    std::set<std::string> keys;
  };
  std::string childPointer() const {
    if (frames_.empty()) return "";
    const Frame& f = frames_.back();
    return f.array ? pointerIndex(f.pointer, f.count) : pointerKey(f.pointer, f.key);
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
                      [&](int, json::parse_event_t ev, json& parsed) { return watch.event(ev, parsed); });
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
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string pointerIndex(const std::string& base, std::size_t index) { return base + "/" + std::to_string(index); }

std::string describeJson(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      std::string cut = s.size() > 40 ? s.substr(0, 40) + "..." : s;
      return json(cut).dump(-1, ' ', false, json::error_handler_t::replace);
    }
    case json::value_t::array: return "an array of " + std::to_string(v.size());
    case json::value_t::object: return "an object";
    default: return v.dump();
  }
}

}  // namespace terminus
