#pragma once
// PlayScript: a parsed play-test script, one step per line. The language is documented in
// docs/playtest.md; this parser checks everything that can be checked before the game
// runs (commands, numbers, key names, kinds, fields, handlers, shared values) and reports
// every malformed line with its number.
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/playtest/subject.h"
#include "engine/playtest/value.h"
#include "platform/registry.h"
#include "platform/input.h"

namespace terminus::playtest {

/// The most frames one `run` (in any unit) or `expect ... within` may take; a longer one is
/// refused rather than left to run for hours.
inline constexpr int64_t kMaxRunFrames = 10'000'000;

struct BuildStep {
  std::string flow;            ///< "bus" or "jeep"; empty when `file` is set
  std::filesystem::path file;  ///< a build file, relative to the script's folder
};
struct ClearSavedStep {};
struct SetSavedStep {
  std::string key;
  int32_t value = 0;
};
struct SetSharedStep {
  std::string name;
  SharedValue value;
};
/// set timeScale / frameTime / masterVolume / audioPaused
struct SetEngineStep {
  EngineValue which = EngineValue::TimeScale;
  double number = 0;
  bool flag = false;
};
struct LoadStep {
  enum class By { Index, Name, File } by = By::Index;
  int index = 0;
  std::string name;
  std::filesystem::path file;  ///< a scene file, relative to the script's folder
};
struct RunStep {
  enum class Unit { Seconds, Frames, GameSeconds } unit = Unit::Frames;
  double amount = 0;  ///< whole frames for Frames
};
struct ClickStep {
  std::string path;
};
struct CallStep {
  std::string path;
  std::string kind;  ///< empty: the first script on the object with that handler
  int partIndex = 0;
  std::string handler;
  std::optional<std::string> arg;
};
struct PressStep {
  Key key = Key::Space;
};
struct MoveStep {
  std::string path;
  std::optional<Vec3> to;  ///< world position; else onto `onto`'s position
  std::string onto;
};
struct ShowStep {
  std::string path;
  bool show = true;
};
struct EnableStep {
  Subject part;  ///< Kind::PartEnabled
  bool enable = true;
};
struct ExpectStep {
  Subject subject;
  CompareOp op = CompareOp::Eq;
  std::string expected;
  std::optional<double> tolerance;
  int withinFrames = 0;  ///< 0: now; else at any of the next N frames
  std::string text;      ///< "Panel.active == true", for failure lines
};
struct DumpStep {
  std::filesystem::path file;  ///< empty: standard output; else relative to the profile folder
};

using Action = std::variant<BuildStep, ClearSavedStep, SetSavedStep, SetSharedStep, SetEngineStep, LoadStep, RunStep,
                            ClickStep, CallStep, PressStep, MoveStep, ShowStep, EnableStep, ExpectStep, DumpStep>;

struct Step {
  int line = 0;
  Action action;
};

struct ParseError {
  int line = 0;
  std::string what;
};

struct PlayScript {
  std::vector<Step> steps;
  std::vector<ParseError> errors;  ///< every malformed line; the script runs only when empty
};

/// Parses a whole script. Kinds, fields, handlers and shared values are checked against
/// `registry`.
PlayScript parsePlayScript(std::istream& in, const Registry& registry);

/// Splits a line into words: blanks separate, double quotes group (\" and \\ inside), a
/// word starting with # starts a comment. Null and `error` for an unclosed quote.
std::optional<std::vector<std::string>> splitWords(std::string_view line, std::string& error);

}  // namespace terminus::playtest
