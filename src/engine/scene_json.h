#pragma once
// JSON as the content loaders read it: parse errors with line and column, duplicate keys
// refused (the second would silently win), RFC 6901 pointers, and values described for
// error messages ("got \"fast\"").
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace terminus {

/// Parses `text` into `out`. On failure `error` says where and what ("line 3, column 7:
/// ..." or "/objects/0: the key \"name\" appears twice") and `out` is left null.
bool parseContentJson(std::string_view text, nlohmann::json& out, std::string& error);

/// `base` extended by one object key, escaped as RFC 6901 says ("~" -> "~0", "/" -> "~1").
std::string pointerKey(const std::string& base, std::string_view key);
/// `base` extended by one array index.
std::string pointerIndex(const std::string& base, std::size_t index);

/// A short description of a JSON value for "got ..." in errors (texts cut to 40 bytes).
std::string describeJson(const nlohmann::json& v);

}  // namespace terminus
