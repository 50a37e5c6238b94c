#pragma once
// JSON as the content loaders read it: errors with line, column and the JSON pointer of
// the value where reading stopped, duplicate keys refused (the second would silently win),
// numbers too large for a double refused, RFC 6901 pointers, and values described for error
// messages ("got \"fast\""). Reading is linear in the text's size, and a text holding more
// values than any content file needs is refused before it is all read.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace terminus {

/// Most values (objects, arrays, numbers, texts...) one content file may hold: many times
/// what the largest scene needs, and few enough that the document stays small in memory
/// and a file at the size limit is refused in a fraction of a second.
inline constexpr std::size_t kMaxJsonValues = 1'000'000;
/// Deepest nesting of arrays and objects in one content file.
inline constexpr int kMaxJsonDepth = 512;

/// Parses `text` into `out`. On failure `error` says where and what ("/objects/2: line 3,
/// column 7: ..." or "/objects/0: the key \"name\" appears twice") and `out` is left null.
/// `values`, when given, receives the number of values in the document.
bool parseContentJson(std::string_view text, nlohmann::json& out, std::string& error, std::size_t* values = nullptr);

/// Reads a content file (readContentFile's limits) and parses it as above. On failure
/// `error` names the file first ("content/links.json: line 3, column 7: ...").
bool readContentJson(const std::filesystem::path& file, nlohmann::json& out, std::string& error);

/// A pointer as errors print it: itself, or `""` (quoted) for the whole file, so every
/// error reads "file: pointer: what".
std::string printedPointer(const std::string& pointer);

/// `base` extended by one object key, escaped as RFC 6901 says ("~" -> "~0", "/" -> "~1").
std::string pointerKey(const std::string& base, std::string_view key);
/// `base` extended by one array index.
std::string pointerIndex(const std::string& base, std::size_t index);

/// A short description of a JSON value for "got ..." in errors (texts cut to 40 bytes).
std::string describeJson(const nlohmann::json& v);

}  // namespace terminus
