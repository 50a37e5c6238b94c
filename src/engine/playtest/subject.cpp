/*
 * Turns the words of a script into a Subject that readSubject can evaluate later. parseSubject
 * chooses the form by its marks: a leading shared or saved, then a colon for a part, then a dot
 * for an object, and last a bare engine value name. Kinds, members and shared values are checked
 * at parse time, but whether the object or part exists is left to the read. `at` moves only on
 * success, so after a failure it still points at the offending word.
 */
#include "engine/playtest/subject.h"

#include "engine/playtest/property_access.h"
#include "engine/playtest/value.h"
#include "platform/registry.h"

namespace terminus::playtest {

// Names here must contain no dot or colon and must not be "shared" or "saved", since parseSubject
// tests for those forms before it searches this table.
const std::vector<NamedEngineValue> kEngineValues = {
    {"timeScale", EngineValue::TimeScale, "the global time scale"},
    {"frameTime", EngineValue::FrameTime, "the runner's fixed frame time in seconds"},
    {"masterVolume", EngineValue::MasterVolume, "the master volume, 0 to 1"},
    {"audioPaused", EngineValue::AudioPaused, "whether all sound is paused"},
    {"sceneIndex", EngineValue::SceneIndex, "the running scene's build index (-1 for a fixture file)"},
    {"sceneName", EngineValue::SceneName, "the running scene's name"},
    {"gameTime", EngineValue::GameTime, "game seconds since the scene's first begin phase"},
    {"frame", EngineValue::Frame, "frames run since the file started"},
    {"links", EngineValue::Links, "the links opened, in order"},
    {"linkCount", EngineValue::LinkCount, "how many links were opened"},
    {"log", EngineValue::Log, "the debug log lines the scripts wrote (the last 10,000)"},
    {"logCount", EngineValue::LogCount, "how many debug log lines the scripts wrote since the run started"},
    {"faults", EngineValue::Faults, "the content faults logged"},
    {"faultCount", EngineValue::FaultCount, "how many content faults were logged"},
    {"focused", EngineValue::Focused, "the object of the button the menus' keyboard focus is on (none without one)"},
    {"guideTarget", EngineValue::GuideTarget, "the object of the guide marker the arrow points at (none without one)"},
    {"guideLabel", EngineValue::GuideLabel, "that marker's label"},
    {"guideDistance", EngineValue::GuideDistance, "metres from the player to that marker"},
    {"guideBearing", EngineValue::GuideBearing, "degrees from the player's heading to that marker, + to the right"},
    {"guideBanner", EngineValue::GuideBanner, "the arrival or departure text shown now (empty for none)"},
    {"caption", EngineValue::Caption, "the caption of the sound playing now (empty for none)"},
};

// Table order is also the order in which the error for an unknown property lists the names.
const std::vector<NamedObjectProperty> kObjectProperties = {
    {"exists", ObjectProperty::Exists},
    {"active", ObjectProperty::Active},
    {"activeInHierarchy", ObjectProperty::ActiveInHierarchy},
    {"position", ObjectProperty::Position},
    {"localPosition", ObjectProperty::LocalPosition},
    {"euler", ObjectProperty::Euler},
    {"localEuler", ObjectProperty::LocalEuler},
    {"scale", ObjectProperty::Scale},
    {"name", ObjectProperty::Name},
    {"tag", ObjectProperty::Tag},
    {"childCount", ObjectProperty::ChildCount},
};

namespace {

// "Kind" or "Kind[2]": the kind and the index.
bool splitIndex(std::string_view word, std::string_view& name, int& index, std::string& error) {
  // -1 tells the caller that no index was written, which differs from a written [0]. `name` is a
  // view into `word`, so it is valid only as long as the text behind it.
  index = -1;
  name = word;
  auto open = word.find('[');
  if (open == std::string_view::npos) return true;
  if (word.back() != ']') {
    error = "'" + std::string(word) + "': an index is written [N]";
    return false;
  }
  // The length leaves out both brackets: "BoxCollider[1]" has 14 characters with '[' at 11, so one
  // character is taken from position 12, giving 1.
  auto n = parseInteger(word.substr(open + 1, word.size() - open - 2));
  // The upper bound also keeps the narrowing to int below from losing digits.
  if (!n || *n < 0 || *n > 1'000'000) {
    error = "'" + std::string(word) + "': the index must be a whole number, 0 or more";
    return false;
  }
  name = word.substr(0, open);
  index = int(*n);
  return true;
}

// Fills the path, kind and index of `s` and leaves Subject::kind to the caller. parseSubject uses
// the returned optional only as a success flag and goes on filling its own `s`.
std::optional<Subject> parsePartHead(std::string_view path, std::string_view kindWord, const Registry& registry,
                                     std::string& error, Subject& s) {
  if (path.empty()) {
    error = "no object path before ':" + std::string(kindWord) + "'";
    return std::nullopt;
  }
  std::string_view kind;
  int index = 0;
  if (!splitIndex(kindWord, kind, index, error)) return std::nullopt;
  // Callers rely on this check: once it passes, parseSubject looks the kind up again and uses the
  // pointer without a null test.
  if (!registry.find(kind)) {
    error = "there is no part or script kind '" + std::string(kind) + "'";
    return std::nullopt;
  }
  s.objectPath = std::string(path);
  s.partKind = std::string(kind);
  // A kind without an index means the first such part, so Bus:BoxCollider and Bus:BoxCollider[0]
  // give the same subject.
  s.partIndex = index < 0 ? 0 : index;
  return s;
}

}  // namespace

std::optional<Subject> parsePartName(std::string_view word, const Registry& registry, std::string& error) {
  // The last colon splits the word, so an object path may itself contain colons.
  auto colon = word.rfind(':');
  if (colon == std::string_view::npos) {
    error = "'" + std::string(word) + "' names no part: write Path:Kind";
    return std::nullopt;
  }
  Subject s;
  // The word names a part and no member, so PartEnabled is the kind that needs nothing more filled
  // in.
  s.kind = Subject::Kind::PartEnabled;
  s.text = std::string(word);
  return parsePartHead(word.substr(0, colon), word.substr(colon + 1), registry, error, s);
}

std::optional<Subject> parseSubject(const std::vector<std::string>& words, size_t& at, const Registry& registry,
                                    std::string& error) {
  if (at >= words.size()) {
    error = "nothing to read: name a property, e.g. Panel.active";
    return std::nullopt;
  }
  Subject s;
  const std::string& first = words[at];

  // These are the only forms that take two words, hence the step of 2 below. A shared name must be
  // registered, while a saved key is accepted unchecked because an absent one reads as none.
  if (first == "shared" || first == "saved") {
    if (at + 1 >= words.size()) {
      error = "'" + first + "' needs a name";
      return std::nullopt;
    }
    s.name = words[at + 1];
    s.text = first + " " + s.name;
    if (first == "shared") {
      s.kind = Subject::Kind::Shared;
      if (!registry.sharedValue(s.name)) {
        error = "there is no shared value '" + s.name + "'";
        return std::nullopt;
      }
    } else {
      s.kind = Subject::Kind::Saved;
    }
    at += 2;
    return s;
  }

  s.text = first;
  // The colon has to be looked for before the dot: Bus:PathMover.speed also contains a dot and
  // would otherwise be taken for property "speed" of an object "Bus:PathMover".
  auto colon = first.rfind(':');
  if (colon != std::string::npos) {
    // Path:Kind[i].name[j] or Path:Kind.name.count
    std::string_view rest = std::string_view(first).substr(colon + 1);
    // The first dot after the colon ends the kind, so "Seats.triggers.count" splits into "Seats"
    // and "triggers.count" and the suffix is left for the next step.
    auto dot = rest.find('.');
    if (dot == std::string_view::npos) {
      error = "'" + first + "': name what to read after the kind, e.g. " + first + ".enabled";
      return std::nullopt;
    }
    if (!parsePartHead(std::string_view(first).substr(0, colon), rest.substr(0, dot), registry, error, s))
      return std::nullopt;
    std::string_view member = rest.substr(dot + 1);
    // Requiring more than 6 characters means a name must precede the suffix; a member called just
    // "count" stays an ordinary name. "triggers.count" loses 6 of its 14 characters and leaves
    // "triggers".
    if (member.size() > 6 && member.substr(member.size() - 6) == ".count") {
      s.count = true;
      member.remove_suffix(6);
    }
    std::string_view name;
    if (!splitIndex(member, name, s.element, error)) return std::nullopt;
    s.name = std::string(name);
    const KindInfo* kind = registry.find(s.partKind);
    // The part's own flag takes precedence over a registered field called "enabled". With an index
    // or .count the word goes through the field checks below instead.
    if (s.name == "enabled" && s.element < 0 && !s.count) {
      s.kind = Subject::Kind::PartEnabled;
    } else {
      s.kind = Subject::Kind::PartValue;
      const FieldInfo* field = kind->field(s.name);
      if (!field && !kind->property(s.name) && !isBuiltInPartProperty(*kind, s.name)) {
        error = s.partKind + " has no field or property '" + s.name + "'";
        return std::nullopt;
      }
      // `field` is null for registered and built-in properties, so it is tested before its type is
      // read. This also rejects an index on a list-valued property such as "played".
      if ((s.element >= 0 || s.count) && (!field || field->type.kind != FieldKind::Array)) {
        error = "'" + s.partKind + "." + s.name + "' is not an array field: [N] and .count read arrays";
        return std::nullopt;
      }
    }
    ++at;
    return s;
  }

  // Splitting at the last dot lets object names contain dots: "Door.001.active" reads `active` of
  // "Door.001".
  auto dot = first.rfind('.');
  if (dot != std::string::npos) {
    s.kind = Subject::Kind::Object;
    s.objectPath = first.substr(0, dot);
    std::string prop = first.substr(dot + 1);
    if (s.objectPath.empty()) {
      error = "'" + first + "': no object path before '." + prop + "'";
      return std::nullopt;
    }
    for (auto& p : kObjectProperties)
      if (prop == p.name) {
        s.objectProperty = p.property;
        s.name = prop;
        ++at;
        return s;
      }
    std::string known;
    // The list is built from the table, so the message stays in step with the properties the loop
    // above accepts.
    for (auto& p : kObjectProperties) known += std::string(known.empty() ? "" : ", ") + p.name;
    error = "objects have no property '" + prop + "' (they have " + known + "; parts are read as Path:Kind.name)";
    return std::nullopt;
  }

  // Only a word with neither colon nor dot gets here, and it must match a table name exactly,
  // including case.
  for (auto& e : kEngineValues)
    if (first == e.name) {
      s.kind = Subject::Kind::Engine;
      s.engineValue = e.value;
      s.name = first;
      ++at;
      return s;
    }
  error = "'" + first + "' is not something to read: write Path.property, Path:Kind.name, shared NAME, saved KEY"
          " or an engine value such as timeScale";
  return std::nullopt;
}

}  // namespace terminus::playtest
