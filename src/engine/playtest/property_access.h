#pragma once
// Property access: reads any readable value of a running game by what a script names
// (see subject.h): objects' own properties, parts' enabled flags, registered fields and
// properties, a few properties every part of a kind has (a sound source's plays), shared
// values, saved keys and engine-wide values. Reads never change the game.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/playtest/subject.h"
#include "engine/playtest/value.h"

namespace terminus {
class Engine;
class Logger;
class Part;
class PrefsStore;
class Registry;
class SceneObject;
struct FieldInfo;
struct HandlerInfo;
struct KindInfo;
}  // namespace terminus

namespace terminus::playtest {

/// What the reads look at; every reference must outlive the reads.
struct ReadContext {
  Engine& engine;
  PrefsStore& prefs;
  const Logger& log;
  double frameTime = kFixedFrameSeconds;  ///< the runner's fixed frame time, seconds
};

/// The subject's value now, or null and `error` saying why it cannot be read (no object at
/// that path, no such part on it).
std::optional<Value> readSubject(const Subject& subject, const ReadContext& ctx, std::string& error);

/// The `index`-th part (from 0, in the object's order) whose kind is `kindName` or derives
/// from it; null when there is none.
Part* findPart(const SceneObject& object, std::string_view kindName, int index);

/// The handler `name` of `kind`, or of a kind it derives from; null when there is none.
const HandlerInfo* findHandler(const KindInfo& kind, std::string_view name, const Registry& registry);

/// A registered field's current value (references as the path of what they refer to).
Value readField(const FieldInfo& field, Part& part);

/// Properties the runner reads on every part of a kind beyond what the kind registers
/// (a sound source's "played" list). True when `name` is one of them for `kind`.
bool isBuiltInPartProperty(const KindInfo& kind, std::string_view name);
/// Those properties of `part` with their values, for dumps.
std::vector<std::pair<std::string, Value>> builtInPartProperties(const Part& part);

/// The content faults logged so far, oldest first, without the log's "WARNING CONTENT: ".
std::vector<std::string> contentFaults(const Logger& log);

/// "Bus:SoundSource" or "Bus:BoxCollider[1]" for the second of its kind on the object.
std::string describePart(const Part& part);

}  // namespace terminus::playtest
