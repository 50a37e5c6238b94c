/*
 * Looks up English text in a compiled message catalogue and gives back the player's language, or
 * the text unchanged where nothing matches. A catalogue is built once, from file to bytes to an
 * id-to-text map, and is only read afterwards. Lookups then run on that map line by line, trying
 * looser patterns as stricter ones fail. Loading reports failure through a return value and an
 * error string, and the current language changes only after a load has succeeded.
 */
#include "engine/messages.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/ui_text.h"

namespace terminus {

namespace {

namespace fs = std::filesystem;

// The code doubles as the stem of the catalogue's file name in Messages::use, so "de" is loaded
// from de.mo.
constexpr std::array<LanguageInfo, 4> kLanguages{{
    {"en", "English"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"es", "Español"},
}};

constexpr uint32_t kMagic = 0x950412de;
// 16u << 20 is 16777216 bytes; read() refuses a bigger file before loading any of it.
constexpr size_t kMostCatalogueBytes = 16u << 20;

// Compares with the ASCII digits directly, so the bytes of accented UTF-8 letters, negative where
// char is signed, are plain non-digits.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// `line` with each number replaced by %s, and the numbers in order.
std::string numbersOut(std::string_view line, std::vector<std::string>& numbers) {
  std::string pattern;
  for (size_t i = 0; i < line.size();) {
    if (!isDigit(line[i])) {
      pattern += line[i++];
      continue;
    }
    size_t end = i;
    while (end < line.size() && isDigit(line[end])) ++end;
    // A separator joins the number only when a digit follows it: "12:30." yields "12:30" and
    // leaves the full stop in the pattern.
    while (end + 1 < line.size() && (line[end] == '.' || line[end] == ',' || line[end] == ':') && isDigit(line[end + 1])) {
      ++end;
      while (end < line.size() && isDigit(line[end])) ++end;
    }
    // The percent sign goes into the value, so "80%" becomes a bare %s rather than %s followed by
    // a stray %.
    if (end < line.size() && line[end] == '%') ++end;
    numbers.emplace_back(line.substr(i, end - i));
    pattern += "%s";
    i = end;
  }
  return pattern;
}

/// `pattern`'s %s filled with `values` in order.
std::string fillAll(std::string_view pattern, const std::vector<std::string>& values) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Only the pattern is scanned, so a %s inside a value is never filled. Once the values run
    // out, any further %s is copied as it stands.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next < values.size()) {
      out += values[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

/// Rules 1 and 2 of translate(); nothing when neither applies.
std::optional<std::string> asWritten(const Catalogue& c, std::string_view line) {
  if (const std::string* t = c.find(line)) return *t;
  std::vector<std::string> numbers;
  const std::string pattern = numbersOut(line, numbers);
  // Without numbers the pattern equals the line, which was just looked up in vain.
  if (numbers.empty()) return std::nullopt;
  if (const std::string* t = c.find(pattern)) return fillAll(*t, numbers);
  return std::nullopt;
}

// Cuts at the first ": " and calls itself on the tail, so "A: B: C" handles "B: C" first. Each
// call drops at least three characters, which ends the recursion.
std::string translateLine(const Catalogue& c, std::string_view line) {
  if (auto t = asWritten(c, line)) return *t;
  const size_t colon = line.find(": ");
  if (colon == std::string_view::npos || colon == 0) return std::string(line);
  const std::string_view head = line.substr(0, colon), tail = line.substr(colon + 2);
  const std::string tailText = translateLine(c, tail);
  if (const std::string* t = c.find(std::string(head) + ": %s")) return fillIn(*t, {tailText});
  // The head holds no ": " of its own, being cut at the first one, so the exact and number rules
  // are enough for it.
  auto headText = asWritten(c, head);
  // TRANSLATORS: a name and its value, as on the settings screen ("Throttle: Up").
  const std::string* join = c.find(N_("%s: %s"));
  const std::string headShown = headText ? *headText : std::string(head);
  return join ? fillIn(*join, {headShown, tailText}) : headShown + ": " + tailText;
}

// Copies with memcpy because an offset from the file need not be aligned. The caller must have
// checked that four bytes exist at `at`. Swapping turns 0xde120495 into 0x950412de.
uint32_t word(std::string_view bytes, size_t at, bool swapped) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  if (swapped) v = (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
  return v;
}

/// The language part of a locale name: "de_DE.UTF-8@euro" -> "de"; "C" and "POSIX" -> "en".
std::string languageOf(std::string_view locale) {
  if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return "en";
  const size_t end = locale.find_first_of("_.@");
  return std::string(locale.substr(0, end));
}

}  // namespace

std::span<const LanguageInfo> shippedLanguages() { return kLanguages; }

// The result points into the static table and stays valid for the whole run. Codes are compared
// case-sensitively.
const LanguageInfo* shippedLanguage(std::string_view code) {
  const std::string lang = languageOf(code);
  for (const LanguageInfo& l : kLanguages)
    if (lang == l.code) return &l;
  return nullptr;
}

std::string languageFromEnvironment(const std::function<const char*(const char*)>& get) {
  auto value = [&](const char* name) -> std::string_view {
    const char* v = get(name);
    return v ? v : "";
  };
  // As gettext: LANGUAGE is not read when the locale is set to plain C or POSIX (a
  // deliberate "no translation"). An unset locale does not stop it.
  std::string_view locale = value("LC_ALL");
  // An empty variable counts as unset, so the next one is asked.
  if (locale.empty()) locale = value("LC_MESSAGES");
  if (locale.empty()) locale = value("LANG");
  if (locale != "C" && locale != "POSIX") {
    std::string_view list = value("LANGUAGE");
    // Takes the first shipped entry: "it:de_AT:fr" passes over "it" and gives "de". Empty entries
    // are skipped.
    while (!list.empty()) {
      const size_t colon = list.find(':');
      const std::string_view entry = list.substr(0, colon);
      if (const LanguageInfo* l = entry.empty() ? nullptr : shippedLanguage(entry)) return l->code;
      list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
  }
  if (const LanguageInfo* l = locale.empty() ? nullptr : shippedLanguage(locale)) return l->code;
  return "en";
}

std::optional<Catalogue> Catalogue::parse(std::string_view bytes, std::string& error) {
  if (bytes.size() < 28) {
    error = "too short for a message catalogue";
    return std::nullopt;
  }
  bool swapped = false;
  // The magic number tells the byte order; every later read must pass the same `swapped`.
  if (word(bytes, 0, false) != kMagic) {
    swapped = true;
    if (word(bytes, 0, true) != kMagic) {
      error = "not a compiled message catalogue (no .mo magic number)";
      return std::nullopt;
    }
  }
  if (word(bytes, 4, swapped) >> 16 != 0) {
    error = "a catalogue format this game does not read (major revision " +
            std::to_string(word(bytes, 4, swapped) >> 16) + ")";
    return std::nullopt;
  }
  // Held in 64 bits so the bounds sums cannot wrap: a count of 536870912 times 8 is 4294967296,
  // which would be 0 in 32 bits.
  const uint64_t count = word(bytes, 8, swapped), ids = word(bytes, 12, swapped), texts = word(bytes, 16, swapped);
  if (ids + count * 8 > bytes.size() || texts + count * 8 > bytes.size()) {
    error = "its tables of " + std::to_string(count) + " messages run past the end of the file";
    return std::nullopt;
  }
  Catalogue c;
  for (uint64_t i = 0; i < count; ++i) {
    // Both tables hold eight-byte entries, length then offset, and entry i of one belongs to entry
    // i of the other.
    const uint64_t idLength = word(bytes, size_t(ids + i * 8), swapped), idAt = word(bytes, size_t(ids + i * 8 + 4), swapped);
    const uint64_t length = word(bytes, size_t(texts + i * 8), swapped), at = word(bytes, size_t(texts + i * 8 + 4), swapped);
    if (idAt + idLength > bytes.size() || at + length > bytes.size()) {
      error = "message " + std::to_string(i) + " runs past the end of the file";
      return std::nullopt;
    }
    std::string_view id = bytes.substr(size_t(idAt), size_t(idLength));
    std::string_view text = bytes.substr(size_t(at), size_t(length));
    // Plural forms hold their variants after a NUL: the first is the singular.
    id = id.substr(0, id.find('\0'));
    text = text.substr(0, text.find('\0'));
    if (id.empty() || text.empty()) continue;  // the header, or an untranslated message
    // emplace keeps the first text when two ids are equal after the cut.
    c.messages_.emplace(std::string(id), std::string(text));
  }
  return c;
}

std::optional<Catalogue> Catalogue::read(const fs::path& file, std::string& error) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // The error_code overloads report failure without throwing, and a failed size query stops here
  // before `ec` can be overwritten.
  if (ec || !fs::is_regular_file(file, ec)) {
    error = file.string() + ": cannot be read as a file";
    return std::nullopt;
  }
  if (size > kMostCatalogueBytes) {
    error = file.string() + ": larger than a message catalogue can be (" + std::to_string(size) + " bytes)";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  std::string why;
  auto c = parse(bytes, why);
  if (!c) error = file.string() + ": " + why;
  return c;
}

// The pointer leads into the map, so it must not outlive this catalogue.
const std::string* Catalogue::find(std::string_view id) const {
  auto it = messages_.find(std::string(id));
  return it == messages_.end() ? nullptr : &it->second;
}

std::vector<std::string> Catalogue::ids() const {
  std::vector<std::string> out;
  for (const auto& [id, text] : messages_) out.push_back(id);
  return out;
}

// Line breaks are kept: "Pause\n" is two pieces, the second empty, and comes out with its final
// break.
std::string translate(const Catalogue* catalogue, std::string_view text) {
  if (!catalogue || text.empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    out += translateLine(*catalogue, text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string translatePattern(const Catalogue* catalogue, std::string_view pattern) {
  const std::string* t = catalogue ? catalogue->find(pattern) : nullptr;
  return t ? *t : std::string(pattern);
}

fs::path localeFolder(const fs::path& content, const fs::path& executable) {
  std::error_code ec;
  if (fs::is_directory(content / "locale", ec)) return content / "locale";
  if (!executable.empty() && fs::is_directory(executable.parent_path() / "locale", ec))
    return executable.parent_path() / "locale";
  return {};
}

// Every failure returns before either member is touched, so the language and its catalogue always
// change together.
bool Messages::use(const fs::path& folder, std::string_view code, std::string& error) {
  const LanguageInfo* lang = shippedLanguage(code);
  if (!lang) {
    error = "no catalogue for the language '" + std::string(code) + "'";
    return false;
  }
  // With no catalogue held, catalogue() is null and translate() returns the text as written.
  if (lang->code == std::string_view("en")) {
    catalogue_.reset();
    language_ = "en";
    return true;
  }
  if (folder.empty()) {
    error = "no locale folder with the compiled catalogues";
    return false;
  }
  auto c = Catalogue::read(folder / (std::string(lang->code) + ".mo"), error);
  if (!c) return false;
  catalogue_ = std::move(c);
  language_ = lang->code;
  return true;
}

}  // namespace terminus
