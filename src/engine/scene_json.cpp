#include "engine/scene_json.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/scene_paths.h"

namespace terminus {

using nlohmann::json;

namespace {

// Builds the document from the parser's events. nlohmann's own DOM parser with a callback
// (the usual way to see keys as they come) rescans its parent array after every element,
// which is quadratic; this one touches each value once. It also keeps, for each open
// container, the step that leads into the value being read, so an error can name that
// value's pointer; the pointer is spelled out only for the error.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(json& root) : root_(root) {}

  bool null() { return value(json(nullptr)); }
  bool boolean(bool b) { return value(json(b)); }
  bool number_integer(json::number_integer_t n) { return value(json(n)); }
  bool number_unsigned(json::number_unsigned_t n) { return value(json(n)); }
  bool number_float(json::number_float_t d, const json::string_t&) { return value(json(d)); }
  // Texts and keys are copied, not moved: the parser reuses its buffer for the next token.
  bool string(json::string_t& s) { return value(json(s)); }
  bool binary(json::binary_t&) { return stop("binary values are not JSON"); }

  bool start_object(std::size_t) { return open(json::value_t::object); }
  bool start_array(std::size_t) { return open(json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(json::string_t& k) {
    Frame& f = frames_.back();
    auto [it, fresh] = f.node->get_ref<json::object_t&>().try_emplace(k);
    f.key = k;
    f.slot = &it->second;
    // The document is refused, but reading goes on: later keys may hold worse faults, and
    // the first duplicate is the one reported.
    if (!fresh && duplicate_.empty())
      duplicate_ = printedPointer(containerPointer(frames_.size())) +
                   ": the key \"" + f.key + "\" appears twice";
    return true;
  }

  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    position_ = position;
    token_ = token;
    what_ = e.what();
    outOfRange_ = dynamic_cast<const json::out_of_range*>(&e) != nullptr;
    return false;
  }

  std::size_t values() const { return values_; }
  const std::string& duplicate() const { return duplicate_; }
  const std::string& stopped() const { return stopped_; }
  std::size_t position() const { return position_; }
  const std::string& token() const { return token_; }
  const std::string& what() const { return what_; }
  bool outOfRange() const { return outOfRange_; }
  /// The pointer of the value being read when reading stopped.
  std::string pointerHere() const {
    std::string out = containerPointer(frames_.size());
    if (frames_.empty()) return out;
    const Frame& f = frames_.back();
    if (f.node->is_array()) return pointerIndex(out, f.node->size());
    return f.slot ? pointerKey(out, f.key) : out;
  }

 private:
  struct Frame {
    json* node;
    std::string key;        // objects: the key being read
    json* slot = nullptr;   // objects: where the value of `key` goes
  };

  bool stop(std::string why) {
    stopped_ = std::move(why);
    return false;
  }

  bool counted() {
    if (++values_ <= kMaxJsonValues) return true;
    return stop("the file holds more than " + std::to_string(kMaxJsonValues) + " values");
  }

  // Where the next value goes: the root, the end of the open array, or the open key.
  json* place(json v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = frames_.back();
    if (f.node->is_array()) {
      auto& a = f.node->get_ref<json::array_t&>();
      a.push_back(std::move(v));
      return &a.back();
    }
    *f.slot = std::move(v);
    json* at = f.slot;
    f.slot = nullptr;
    return at;
  }

  bool value(json v) {
    if (!counted()) return false;
    place(std::move(v));
    return true;
  }

  bool open(json::value_t type) {
    if (!counted()) return false;
    if (frames_.size() >= std::size_t(kMaxJsonDepth))
      return stop("values nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    // An array element keeps its address while the array is open below it: nothing is
    // added to the array until this container closes.
    json* node = place(json(type));
    frames_.push_back({node, {}, nullptr});
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  // The pointer of the container at depth `depth` (0: the root): each outer level's step
  // into the next. An array's next step is its element being read, its size so far.
  std::string containerPointer(std::size_t depth) const {
    std::string out;
    for (std::size_t i = 0; i + 1 < depth && i < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      out = f.node->is_array() ? pointerIndex(out, f.node->size() - 1) : pointerKey(out, f.key);
    }
    return out;
  }

  json& root_;
  std::vector<Frame> frames_;
  std::size_t values_ = 0;
  std::string duplicate_;
  std::string stopped_;
  std::size_t position_ = 0;
  std::string token_;
  std::string what_;
  bool outOfRange_ = false;
};

// Text from the parser for a message: what it quotes of the input may be long, and holds
// whatever bytes the file held; keep it short and printable.
std::string printable(std::string_view s, std::size_t most = 200) {
  std::string out;
  for (char c : s.substr(0, most)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (s.size() > most) out += "...";
  return out;
}

// "line 3, column 7" of the byte at `position` (counted from 1, as the parser counts).
std::string lineAndColumn(std::string_view text, std::size_t position) {
  std::size_t end = std::min(position, text.size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart);
}

}  // namespace

bool parseContentJson(std::string_view text, json& out, std::string& error, std::size_t* values) {
  out = nullptr;
  // JSON holds no NUL byte, not even inside a text (it is written \u0000 there); the parser
  // takes one for the end of the input and would accept whatever follows it.
  if (auto nul = text.find('\0'); nul != std::string_view::npos) {
    error = printedPointer("") + ": not valid JSON: " + lineAndColumn(text, nul + 1) + ": a NUL byte";
    return false;
  }
  DocumentBuilder builder(out);
  bool ok = false;
  try {
    ok = json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const std::exception& e) {  // only memory running out is left to throw here
    out = nullptr;
    error = printedPointer("") + ": cannot be read: " + e.what();
    return false;
  }
  std::string at = builder.pointerHere();
  auto fail = [&](const std::string& what) {
    // A pointer hundreds of levels deep says no more than its start does.
    if (at.size() > 200) at = at.substr(0, 200) + "...";
    error = printedPointer(at) + ": " + what;
    out = nullptr;
    return false;
  };
  if (!builder.stopped().empty()) return fail(builder.stopped());
  if (!ok) {
    if (builder.outOfRange())
      return fail(lineAndColumn(text, builder.position()) + ": the number " + printable(builder.token(), 40) +
                  " is too large");
    // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error ..."
    const std::string& what = builder.what();
    auto line = what.find(" at line ");
    return fail("not valid JSON: " + (line == std::string::npos ? lineAndColumn(text, builder.position()) + ": " + what
                                                                : printable(std::string_view(what).substr(line + 4))));
  }
  if (!builder.duplicate().empty()) {
    error = builder.duplicate();
    out = nullptr;
    return false;
  }
  if (values) *values = builder.values();
  return true;
}

std::string printedPointer(const std::string& pointer) { return pointer.empty() ? "\"\"" : pointer; }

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

bool readContentJson(const std::filesystem::path& file, json& out, std::string& error) {
  std::string why;
  auto text = readContentFile(file, why);
  if (text && parseContentJson(*text, out, why)) return true;
  error = file.string() + ": " + (text ? why : printedPointer("") + ": " + why);
  return false;
}

}  // namespace terminus
