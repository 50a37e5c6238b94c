#pragma once
// Subject: what an expectation reads, as written in a play-test script.
//
//   Panel.active                 an object's own property (see kObjectProperties)
//   Bus:RigidBody.enabled        a part's enabled flag
//   Bus:PathMover.speed          a part's registered field or read-only property
//   Bus:Seats.triggers[2]        one element of an array field; .count is its size
//   Bus:BoxCollider[1].enabled   the second part of that kind on the object
//   shared MenuManager.levelNumber     a shared value
//   saved UnLockedLevelsCity           a saved key (none when absent)
//   timeScale, sceneName, log, ...     engine-wide values (see kEngineValues)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminus {
class Registry;
}

namespace terminus::playtest {

/// Engine-wide values a script can read without naming an object.
enum class EngineValue {
  TimeScale, FrameTime, MasterVolume, AudioPaused, SceneIndex, SceneName, GameTime, Frame,
  Links, LinkCount, Log, LogCount, Faults, FaultCount,
  GuideTarget, GuideLabel, GuideDistance, GuideBearing, GuideBanner, Focused, Caption,
};

/// Properties every object has.
enum class ObjectProperty {
  Exists, Active, ActiveInHierarchy, Position, LocalPosition, Euler, LocalEuler, Scale, Name, Tag, ChildCount,
};

struct NamedEngineValue {
  const char* name;
  EngineValue value;
  const char* meaning;  // for the docs and error messages
};
struct NamedObjectProperty {
  const char* name;
  ObjectProperty property;
};
extern const std::vector<NamedEngineValue> kEngineValues;
extern const std::vector<NamedObjectProperty> kObjectProperties;

struct Subject {
  enum class Kind { Object, PartEnabled, PartValue, Shared, Saved, Engine };
  Kind kind = Kind::Engine;
  std::string objectPath;  // Object and Part kinds
  std::string partKind;    // registered kind name (or a base kind)
  int partIndex = 0;       // which part of that kind on the object, from 0
  std::string name;        // field or property, shared value name, saved key
  int element = -1;        // one element of an array field, or -1
  bool count = false;      // the size of an array field
  ObjectProperty objectProperty = ObjectProperty::Active;
  EngineValue engineValue = EngineValue::TimeScale;
  std::string text;        // as written, for messages
};

/// Parses the subject that starts at `words[at]` and advances `at` past it. Kinds, fields
/// and shared values are checked against the registry; on failure `error` says what was
/// wrong.
std::optional<Subject> parseSubject(const std::vector<std::string>& words, size_t& at, const Registry& registry,
                                    std::string& error);

/// Parses "Path:Kind" or "Path:Kind[1]" (a part named in a command).
std::optional<Subject> parsePartName(std::string_view word, const Registry& registry, std::string& error);

}  // namespace terminus::playtest
