#pragma once
// The message catalogue: what the player reads, in the player's language.
//
// Texts are written in English everywhere (scenes, scripts, the window's own lines) and
// are the catalogue's message ids. po/ holds the template (po/terminus.pot, written by
// po/update-template from the scene files and the sources) and one translation per
// language; the build compiles each with msgfmt into locale/<code>.mo, installed with the
// content. Catalogue reads those files itself (no libintl: it needs no locale installed on
// the machine, so the headless runs, the window and an install all read the same files).
//
// translate() looks a text up line by line; a line the catalogue lacks as it stands is
// tried as a pattern:
//   1. the line itself                              "Pause"
//   2. its numbers as %s                            "Level 3"     -> "Level %s"
//      (digits, with . , : between them and a % after them)
//   3. "head: %s" with the tail translated          "Settings file: ~/x" -> "Settings file: %s"
//   4. the head and the tail each, joined by the catalogue's "%s: %s"  "Throttle: Up"
//   5. the line as written.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace terminus {

struct LanguageInfo {
  const char* code;  ///< "de": the catalogue's name, the settings file's value
  const char* name;  ///< in its own words: "Deutsch"
};
/// The languages the game ships, English (the texts as written) first.
std::span<const LanguageInfo> shippedLanguages();
/// The shipped language of `code` ("de", "de_AT", "de_DE.UTF-8@euro"), or null.
const LanguageInfo* shippedLanguage(std::string_view code);

/// The language the environment asks for, as gettext reads it: each entry of LANGUAGE
/// (a colon-separated list of preferences), then LC_ALL, LC_MESSAGES and LANG, the first
/// that names a shipped language; "C" and "POSIX" stand for English. "en" when none does.
/// `get` reads a variable (null: unset).
std::string languageFromEnvironment(const std::function<const char*(const char*)>& get);

class Catalogue {
 public:
  /// Reads a compiled catalogue (msgfmt's .mo, either byte order). Nothing and `error`
  /// naming the file and what is wrong with it otherwise.
  static std::optional<Catalogue> read(const std::filesystem::path& file, std::string& error);
  /// Parses the bytes of a .mo file; `error` says what is wrong.
  static std::optional<Catalogue> parse(std::string_view bytes, std::string& error);

  /// The translation of `id`, or null (an empty translation counts as none).
  const std::string* find(std::string_view id) const;
  size_t size() const { return messages_.size(); }
  /// Every id, for the tests.
  std::vector<std::string> ids() const;

 private:
  std::unordered_map<std::string, std::string> messages_;
};

/// The ordered rules above, with `catalogue` (null: English, the text as written).
std::string translate(const Catalogue* catalogue, std::string_view text);
/// A pattern to fill in (fillIn, platform/ui_text.h) as the catalogue has it, found as it
/// stands only (the rules above would take its %s for values); itself when not found.
std::string translatePattern(const Catalogue* catalogue, std::string_view pattern);

/// Where the compiled catalogues are: `content`/locale when it has one (an install), else
/// locale/ beside `executable` (a build tree). Empty when neither exists.
std::filesystem::path localeFolder(const std::filesystem::path& content, const std::filesystem::path& executable);

/// The player's language, live: the window and the demo translate through it.
class Messages {
 public:
  /// Loads `code`'s catalogue from `folder` (English needs none). False and `error` when it
  /// cannot be read; the texts then stay English.
  bool use(const std::filesystem::path& folder, std::string_view code, std::string& error);
  const std::string& language() const { return language_; }
  const Catalogue* catalogue() const { return catalogue_ ? &*catalogue_ : nullptr; }
  std::string operator()(std::string_view text) const { return translate(catalogue(), text); }

 private:
  std::string language_ = "en";
  std::optional<Catalogue> catalogue_;
};

}  // namespace terminus
