/*
 * Turns the text of a play script into a list of checked steps, so that mistakes show before
 * anything runs. parsePlayScript goes line by line: splitWords cuts the line into words, kCommands
 * gives the parser for the first word, and that parser returns an Action or throws Malformed. The
 * throw is caught per line and kept with the line number, so a script can end up with both steps
 * and errors. Names, types and ranges are checked against the Registry as far as it can tell; no
 * step is carried out here.
 */
#include "engine/playtest/play_script.h"

#include <climits>

#include "engine/playtest/property_access.h"

namespace terminus::playtest {

namespace {

using Words = std::vector<std::string>;

/// Thrown inside a line's parser; caught per line so every malformed line is reported.
struct Malformed {
  std::string what;
};

// The parsers rely on this not returning: after `if (!d) malformed(...)` they use `*d` without
// another test.
[[noreturn]] void malformed(std::string what) { throw Malformed{std::move(what)}; }

// Joins the words from `from` up to but not including `to`, with one blank between them; a `to`
// past the end is cut off. Unquoted runs of blanks are therefore lost, while a quoted text is one
// word and keeps its own.
std::string join(const Words& w, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < w.size(); ++i) out += (i > from ? " " : "") + w[i];
  return out;
}

// `n` includes the command word, so `click PATH` wants 2. Calling this first is what makes the
// later w[1], w[2] valid.
void wantCount(const Words& w, size_t n, const char* usage) {
  if (w.size() != n) malformed(std::string("expected: ") + usage);
}

double number(const std::string& text, const char* what) {
  auto d = parseNumber(text);
  if (!d) malformed(std::string(what) + ": expected a number, not '" + text + "'");
  return *d;
}

int32_t int32(const std::string& text, const char* what) {
  auto i = parseInteger(text);
  // The range is tested before the cast, so 2147483648 is reported instead of turning into another
  // number.
  if (!i || *i < INT32_MIN || *i > INT32_MAX)
    malformed(std::string(what) + ": expected a whole number (32 bits), not '" + text + "'");
  return int32_t(*i);
}

// The size test keeps the compare position from wrapping below zero, and also refuses a bare
// `.json`. Case matters.
bool isJsonFile(const std::string& w) { return w.size() > 5 && w.compare(w.size() - 5, 5, ".json") == 0; }

// A value typed as `like` (a shared value's start value) from the rest of the line.
SharedValue sharedFrom(const SharedValue& like, const std::string& text, const std::string& name) {
  // The type held by `like` decides how the text is read: `5` becomes an int32_t, a double or
  // plain text. `name` serves only the error messages.
  if (std::holds_alternative<int32_t>(like)) return int32(text, name.c_str());
  if (std::holds_alternative<double>(like)) return number(text, name.c_str());
  if (std::holds_alternative<bool>(like)) {
    auto b = parseBool(text);
    if (!b) malformed(name + ": expected true or false, not '" + text + "'");
    return *b;
  }
  return text;
}

// A value of the type the subject will have, to check the expected text before running.
// Null when only the running game knows the type (registered read-only properties).
std::optional<Value> sampleOf(const Subject& s, const Registry& registry) {
  // Only the type of the result matters to parseExpect. The shared value and the part kind are
  // looked up without a null test, so the subject must name registered ones.
  switch (s.kind) {
    case Subject::Kind::PartEnabled: return Value(false);
    case Subject::Kind::Saved: return Value(int32_t(0));
    case Subject::Kind::Shared:
      return std::visit([](const auto& v) { return Value(v); }, registry.sharedValue(s.name)->start);
    case Subject::Kind::Engine:
      switch (s.engineValue) {
        case EngineValue::AudioPaused: return Value(false);
        case EngineValue::SceneName:
        case EngineValue::Focused:
        case EngineValue::GuideTarget:
        case EngineValue::GuideLabel:
        case EngineValue::GuideBanner:
        case EngineValue::Caption: return Value("");
        case EngineValue::SceneIndex:
        case EngineValue::Frame:
        case EngineValue::LinkCount:
        case EngineValue::LogCount:
        case EngineValue::FaultCount: return Value(int32_t(0));
        case EngineValue::Links:
        case EngineValue::Log:
        case EngineValue::Faults: return Value(Value::List{});
        // Engine values not listed above are checked as doubles. A new one of another type needs
        // its own case, or its expected text is checked against the wrong type.
        default: return Value(0.0);
      }
    case Subject::Kind::Object:
      switch (s.objectProperty) {
        case ObjectProperty::Exists:
        case ObjectProperty::Active:
        case ObjectProperty::ActiveInHierarchy: return Value(false);
        case ObjectProperty::Name:
        case ObjectProperty::Tag: return Value("");
        case ObjectProperty::ChildCount: return Value(int32_t(0));
        default: return Value(Vec3{});
      }
    case Subject::Kind::PartValue: {
      const FieldInfo* f = registry.find(s.partKind)->field(s.name);
      if (!f) return std::nullopt;
      // A count is a whole number whatever the field holds, so this comes before the field's type
      // is looked at.
      if (s.count) return Value(int32_t(0));
      FieldKind k = f->type.kind == FieldKind::Array ? (s.element >= 0 ? f->element.kind : FieldKind::Array)
                                                     : f->type.kind;
      // One array element reads as the text it prints as.
      if (f->type.kind == FieldKind::Array && s.element >= 0) return Value("");
      switch (k) {
        case FieldKind::Int: return Value(int32_t(0));
        case FieldKind::Float:
        case FieldKind::Double: return Value(0.0);
        case FieldKind::Bool: return Value(false);
        case FieldKind::Vec3: return Value(Vec3{});
        case FieldKind::Array: return Value(Value::List{});
        default: return Value("");
      }
    }
  }
  return std::nullopt;
}

// --- one parser per command ------------------------------------------------------------

Action parseBuild(const Words& w, const Registry&) {
  wantCount(w, 2, "build bus | build jeep | build title | build FILE.json");
  // Tested before the flow names, so `bus.json` is a file and only the bare word `bus` is a flow.
  // Each step fills one of the two and leaves the other empty.
  if (isJsonFile(w[1])) return BuildStep{{}, w[1]};
  // The game's flows only: a name the game has no build for ("build car") is a typo, and
  // is said before the script runs rather than when it gets there.
  for (const char* flow : {"bus", "jeep", "title"})
    if (w[1] == flow) return BuildStep{w[1], {}};
  malformed("build: expected a flow (bus, jeep, title) or a build file (.json), not '" + w[1] + "'");
}

Action parseClear(const Words& w, const Registry&) {
  if (w.size() != 2 || w[1] != "saved") malformed("expected: clear saved");
  return ClearSavedStep{};
}

Action parseSet(const Words& w, const Registry& registry) {
  if (w.size() < 3) malformed("expected: set saved KEY N | set shared NAME VALUE | set timeScale X | ...");
  if (w[1] == "saved") {
    wantCount(w, 4, "set saved KEY N");
    return SetSavedStep{w[2], int32(w[3], w[2].c_str())};
  }
  if (w[1] == "shared") {
    if (w.size() < 4) malformed("expected: set shared NAME VALUE");
    auto* entry = registry.sharedValue(w[2]);
    if (!entry) malformed("there is no shared value '" + w[2] + "'");
    // The rest of the line is joined, so a text value may hold blanks without quotes. The start
    // value sets the type that the new value must have.
    return SetSharedStep{w[2], sharedFrom(entry->start, join(w, 3, w.size()), w[2])};
  }
  wantCount(w, 3, "set NAME VALUE");
  const std::string& what = w[1];
  SetEngineStep s;
  if (what == "timeScale") {
    s.which = EngineValue::TimeScale;
    s.number = number(w[2], "timeScale");
    if (s.number < 0 || s.number > kMaxTimeScale)
      malformed("timeScale: expected a number from 0 to " + formatNumber(kMaxTimeScale));
  } else if (what == "frameTime") {
    s.which = EngineValue::FrameTime;
    s.number = number(w[2], "frameTime");
    // Zero is refused here, though timeScale accepts it. The negated form also refuses NaN.
    if (!(s.number > 0 && s.number <= 1)) malformed("frameTime: expected seconds above 0, at most 1 (e.g. 1/30)");
  } else if (what == "masterVolume") {
    s.which = EngineValue::MasterVolume;
    s.number = number(w[2], "masterVolume");
    if (s.number < 0 || s.number > 1) malformed("masterVolume: expected a number from 0 to 1");
  } else if (what == "audioPaused") {
    s.which = EngineValue::AudioPaused;
    auto b = parseBool(w[2]);
    if (!b) malformed("audioPaused: expected true or false");
    s.flag = *b;
  } else {
    malformed("cannot set '" + what + "': set saved, shared, timeScale, frameTime, masterVolume or audioPaused");
  }
  return s;
}

Action parseLoad(const Words& w, const Registry&) {
  wantCount(w, 2, "load INDEX | load NAME | load FILE.json");
  LoadStep s;
  // Whole numbers come first, so `load 2` means build index 2 even if a scene is named 2.
  if (auto i = parseInteger(w[1])) {
    if (*i < 0 || *i > INT32_MAX) malformed("load: a build index is 0 or more");
    s.by = LoadStep::By::Index;
    s.index = int(*i);
  } else if (isJsonFile(w[1])) {
    s.by = LoadStep::By::File;
    s.file = w[1];
  } else {
    s.by = LoadStep::By::Name;
    s.name = w[1];
  }
  return s;
}

Action parseRun(const Words& w, const Registry&) {
  // "2s", "2 s", "30 frames", "1 frame", "2 game-s", written with or without the blank.
  std::string all;
  for (size_t i = 1; i < w.size(); ++i) all += w[i];
  RunStep s;
  std::string amount;
  auto endsWith = [&](const char* suffix) {
    std::string_view sv(suffix);
    // The suffix alone is not enough: `run s` has no amount and is malformed. On a match `amount`
    // gets what stands before the suffix, such as `30` from `30frames`.
    if (all.size() <= sv.size() || all.compare(all.size() - sv.size(), sv.size(), sv) != 0) return false;
    amount = all.substr(0, all.size() - sv.size());
    return true;
  };
  // The order matters, because `2game-s` and `30frames` also end in `s`. Tested for seconds first,
  // they would leave the amounts `2game-` and `30frame`.
  if (endsWith("game-s")) s.unit = RunStep::Unit::GameSeconds;
  else if (endsWith("frames") || endsWith("frame")) s.unit = RunStep::Unit::Frames;
  else if (endsWith("s")) s.unit = RunStep::Unit::Seconds;
  else malformed("expected: run Ns | run N frames | run N game-s");
  auto d = parseNumber(amount);
  if (!d) malformed("expected: run Ns | run N frames | run N game-s, not 'run " + join(w, 1, w.size()) + "'");
  if (*d < 0) malformed("run: expected an amount of 0 or more, not '" + amount + "'");
  // Seconds may be fractions, but frames must also read as an integer, so `run 1.5 frames` is
  // refused.
  if (s.unit == RunStep::Unit::Frames) {
    auto whole = parseInteger(amount);
    if (!whole) malformed("run: frames are counted in whole numbers, not '" + amount + "'");
    if (*whole > kMaxRunFrames)
      malformed("run: at most " + formatNumber(double(kMaxRunFrames)) + " frames, not " + amount);
  }
  s.amount = *d;
  return s;
}

Action parseClick(const Words& w, const Registry&) {
  wantCount(w, 2, "click PATH");
  return ClickStep{w[1]};
}

Action parseCall(const Words& w, const Registry& registry) {
  if (w.size() < 3) malformed("expected: call PATH[:Kind] HANDLER [ARGUMENT]");
  CallStep s;
  s.path = w[1];
  s.handler = w[2];
  if (w.size() > 3) s.arg = join(w, 3, w.size());
  // A colon means that the path also names a kind, so the handler and its argument can be checked
  // against that kind now.
  auto colon = s.path.rfind(':');
  if (colon != std::string::npos) {
    std::string error;
    auto part = parsePartName(s.path, registry, error);
    if (!part) malformed(error);
    s.path = part->objectPath;
    s.kind = part->partKind;
    s.partIndex = part->partIndex;
    const HandlerInfo* h = findHandler(*registry.find(s.kind), s.handler, registry);
    if (!h) malformed(s.kind + " has no handler '" + s.handler + "'");
    if (h->arg == ArgKind::None && s.arg) malformed(s.handler + " takes no argument");
    if (h->arg != ArgKind::None && !s.arg) malformed(s.handler + " needs an argument");
    // Called only for its check; the step keeps the argument as text.
    if (h->arg == ArgKind::Int) int32(*s.arg, s.handler.c_str());
    return s;
  }
  // Without a kind, only a handler name that no registered kind has can be caught. Whether the
  // handler wants an argument is not checked on this path.
  bool known = false;
  for (auto& k : registry.kinds())
    if (k->handler(s.handler)) known = true;
  if (!known) malformed("no script has a handler '" + s.handler + "'");
  return s;
}

Action parsePress(const Words& w, const Registry&) {
  wantCount(w, 2, "press KEY");
  auto k = keyFromName(w[1]);
  if (!k) malformed("press: unknown key '" + w[1] + "' (a letter, a digit, Space, Return, Escape, Left, ...)");
  return PressStep{*k};
}

Action parseMove(const Words& w, const Registry&) {
  if (w.size() >= 3 && w[2] == "onto") {
    wantCount(w, 4, "move PATH onto OTHER");
    return MoveStep{w[1], std::nullopt, w[3]};
  }
  if (w.size() < 4 || w[2] != "to") malformed("expected: move PATH to X Y Z | move PATH onto OTHER");
  // Joining the words again lets the position be three words or one quoted "1 2 3".
  auto v = parseVec3(join(w, 3, w.size()));
  if (!v) malformed("move: expected a position X Y Z, not '" + join(w, 3, w.size()) + "'");
  return MoveStep{w[1], v, {}};
}

Action parseShow(const Words& w, const Registry&) {
  wantCount(w, 2, "show PATH | hide PATH");
  // Serves both `show` and `hide`; the command word decides which. parseEnable does the same for
  // `enable` and `disable`.
  return ShowStep{w[1], w[0] == "show"};
}

Action parseEnable(const Words& w, const Registry& registry) {
  wantCount(w, 2, "enable PATH:Kind | disable PATH:Kind");
  std::string error;
  auto part = parsePartName(w[1], registry, error);
  if (!part) malformed(error);
  return EnableStep{*part, w[0] == "enable"};
}

Action parseExpect(const Words& w, const Registry& registry) {
  ExpectStep s;
  size_t end = w.size();
  // The options are cut off from the end, `within` first and then the tolerance, so they must
  // stand in the opposite order. For `expect A == 5 +- 0.1 within 30 frames`, `end` goes from 9 to
  // 6 to 4, which leaves `expect A == 5`.
  if (end >= 4 && w[end - 3] == "within" && (w[end - 1] == "frames" || w[end - 1] == "frame")) {
    auto n = parseInteger(w[end - 2]);
    if (!n || *n < 1) malformed("within: expected a whole number of frames, 1 or more");
    if (*n > kMaxRunFrames) malformed("within: at most " + formatNumber(double(kMaxRunFrames)) + " frames");
    s.withinFrames = int(*n);
    end -= 3;
  } else {
    // A `within` out of place would otherwise be read as part of the subject or of the expected
    // text.
    for (size_t i = 1; i < end; ++i)
      if (w[i] == "within") malformed("expected: ... within N frames, at the end of the line");
  }
  if (end >= 2 && (w[end - 2] == "+-" || w[end - 2] == "±")) {
    double tol = number(w[end - 1], "tolerance");
    if (tol < 0) malformed("tolerance: expected 0 or more");
    s.tolerance = tol;
    end -= 2;
  }
  Words head(w.begin(), w.begin() + long(end));
  size_t at = 1;
  std::string error;
  // Starts after the command word; `at` then stands on the first word that is not part of the
  // subject.
  auto subject = parseSubject(head, at, registry, error);
  if (!subject) malformed(error);
  s.subject = *subject;
  // A subject with no comparison is short for `== true`.
  if (at == head.size()) {
    s.op = CompareOp::Eq;
    s.expected = "true";
    s.text = subject->text;
  } else {
    auto op = compareOpFromText(head[at]);
    if (!op) malformed("'" + head[at] + "' is not a comparison: ==, !=, <, <=, >, >=, contains or !contains");
    if (at + 1 >= head.size()) malformed(std::string("nothing to compare with after '") + head[at] + "'");
    s.op = *op;
    s.expected = join(head, at + 1, head.size());
    s.text = join(head, 1, head.size());
  }
  if (s.tolerance) s.text += " +- " + formatNumber(*s.tolerance);
  // A trial comparison with a value of the right type finds expected text, operators or tolerances
  // that do not fit it. Only `problem` is looked at; whether the comparison holds means nothing
  // yet.
  if (auto sample = sampleOf(s.subject, registry)) {
    Verdict v = compareValue(*sample, s.op, s.expected, s.tolerance);
    if (!v.problem.empty()) malformed(s.subject.text + ": " + v.problem);
  }
  return s;
}

Action parseDump(const Words& w, const Registry&) {
  if (w.size() > 2) malformed("expected: dump | dump FILE");
  DumpStep s;
  // A plain `dump` leaves the file unset. With a name, two dots in a row are refused anywhere in
  // it, so `a..b` fails too.
  if (w.size() == 2) {
    std::filesystem::path f = w[1];
    // A dump stays inside the profile folder.
    if (f.is_absolute() || w[1].find("..") != std::string::npos) malformed("dump: write a file name inside the profile");
    s.file = f;
  }
  return s;
}

struct CommandParser {
  const char* name;
  Action (*parse)(const Words&, const Registry&);
};

// Looked up by exact name, so each name appears once. The unknown-command message in
// parsePlayScript lists the names by hand; a new command has to be added there as well.
constexpr CommandParser kCommands[] = {
    {"build", parseBuild}, {"clear", parseClear}, {"set", parseSet},         {"load", parseLoad},
    {"run", parseRun},     {"click", parseClick}, {"call", parseCall},       {"press", parsePress},
    {"move", parseMove},   {"show", parseShow},   {"hide", parseShow},       {"enable", parseEnable},
    {"disable", parseEnable}, {"expect", parseExpect}, {"dump", parseDump},
};

}  // namespace

// Returns no words for a blank or comment line, and nothing at all, with `error` set, when a quote
// is left open. A carriage return counts as a blank, so files with Windows line ends read the
// same.
std::optional<std::vector<std::string>> splitWords(std::string_view line, std::string& error) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // Reached only at the start of a word: `a#b` stays one word, and a quoted # is plain text.
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    bool quotedAny = false;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      if (line[i] != '"') {
        word += line[i++];
        continue;
      }
      // Quotes may open in the middle of a word and do not end it: `Big" "Bus` gives the single
      // word `Big Bus`.
      quotedAny = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash is dropped only before a quote or another backslash; before anything else it
        // stays in the word.
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        word += c;
      }
      if (!closed) {
        error = "a quote is not closed";
        return std::nullopt;
      }
    }
    // Without `quotedAny`, an empty pair of quotes would vanish instead of giving an empty word,
    // and the word count would be off.
    if (!word.empty() || quotedAny) words.push_back(std::move(word));
  }
  return words;
}

PlayScript parsePlayScript(std::istream& in, const Registry& registry) {
  PlayScript script;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before any `continue`, so blank and comment lines count too and the numbers match
    // the script file, starting at 1.
    ++number;
    std::string error;
    auto words = splitWords(line, error);
    if (!words) {
      script.errors.push_back({number, error});
      continue;
    }
    if (words->empty()) continue;
    const CommandParser* command = nullptr;
    for (auto& c : kCommands)
      if ((*words)[0] == c.name) command = &c;
    if (!command) {
      script.errors.push_back({number, "unknown command '" + (*words)[0] +
                                           "' (build, clear, set, load, run, click, call, press, move, show, hide,"
                                           " enable, disable, expect, dump)"});
      continue;
    }
    // Only Malformed becomes a line error; any other exception ends the whole parse.
    try {
      script.steps.push_back({number, command->parse(*words, registry)});
    } catch (const Malformed& m) {
      script.errors.push_back({number, m.what});
    }
  }
  return script;
}

}  // namespace terminus::playtest
