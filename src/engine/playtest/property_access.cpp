/*
 * Turns a parsed Subject into a Value, taken fresh from the running game on each call. readSubject
 * answers engine, shared and saved subjects first, then goes from scene to object to part, and
 * readPartValue tries registered fields, registered properties and built-in properties in that
 * order. Failure to find something gives nullopt with `error` set, while a null reference or an
 * absent saved key is a successful read of none. Fields are reached through untyped addresses, so
 * each cast relies on the FieldKind and target type given at registration.
 */
#include "engine/playtest/property_access.h"

#include "engine/engine.h"
#include "engine/kits/guidance_kit.h"
#include "engine/sound_kit.h"
#include "engine/log.h"
#include "platform/guide_marker.h"
#include "platform/registry.h"
#include "platform/sound_source.h"

namespace terminus::playtest {

namespace {

// The trailing space belongs to the prefix: contentFaults matches all of it and cuts exactly this
// many characters.
constexpr std::string_view kFaultPrefix = "WARNING CONTENT: ";

// Looks only at the names in the kind's own baseKinds, without climbing through the registry as
// findHandler does. A more distant base therefore matches only if that list names it.
bool kindMatches(const KindInfo* kind, std::string_view name) {
  if (!kind) return false;
  if (kind->name == name) return true;
  for (auto& b : kind->baseKinds)
    if (b == name) return true;
  return false;
}

// List entries are plain strings, so a null reference becomes the text "none" here; readPartValue
// turns it back into an empty Value when one element is asked for.
std::string refText(const SceneObject* o) { return o ? o->path() : std::string("none"); }
std::string refText(const Part* p) { return p ? describePart(*p) : std::string("none"); }

template <class A>
std::string assetText(void* at) {
  auto* ref = static_cast<AssetRef<A>*>(at);
  return ref->get() ? ref->get()->name : std::string("none");
}

// The target type decides which AssetRef the address is cast to. For any other target the
// reference can't be inspected here, so "(asset)" stands even for a null one.
std::string assetName(const FieldType& type, void* at) {
  if (type.target == typeid(SoundClip)) return assetText<SoundClip>(at);
  if (type.target == typeid(Material)) return assetText<Material>(at);
  return "(asset)";
}

template <class T>
Value::List listOf(void* at) {
  Value::List out;
  // T(v) fixes the type that picks Value's constructor, whatever items() yields per element.
  // Elements end up as text, so a float 1.5 is listed as "1.5".
  for (const auto& v : static_cast<Array<T>*>(at)->items()) out.push_back(formatValue(Value(T(v))));
  return out;
}

// The element kind selects the cast, which nothing checks at run time: a new element kind needs a
// case naming the exact Array type stored at the address.
Value::List arrayItems(const FieldInfo& f, Part& part) {
  void* at = f.address(part);
  switch (f.element.kind) {
    case FieldKind::Int: return listOf<int32_t>(at);
    case FieldKind::Float: return listOf<float>(at);
    case FieldKind::Double: return listOf<double>(at);
    case FieldKind::Bool: return listOf<bool>(at);
    case FieldKind::Text: return listOf<std::string>(at);
    case FieldKind::Vec3: return listOf<Vec3>(at);
    case FieldKind::Object: {
      Value::List out;
      for (auto& r : static_cast<Array<ObjectRef>*>(at)->items()) out.push_back(refText(r.get()));
      return out;
    }
    case FieldKind::PartRef: {
      Value::List out;
      // The address alone does not tell the concrete part type of the references, so the field's
      // own callback lists them; without a callback the list is empty.
      if (f.referredParts)
        for (const Part* p : f.referredParts(part)) out.push_back(refText(p));
      return out;
    }
    case FieldKind::Asset: {
      Value::List out;
      if (f.element.target == typeid(SoundClip))
        for (auto& r : static_cast<Array<AssetRef<SoundClip>>*>(at)->items())
          out.push_back(r ? r.get()->name : "none");
      if (f.element.target == typeid(Material))
        for (auto& r : static_cast<Array<AssetRef<Material>>*>(at)->items())
          out.push_back(r ? r.get()->name : "none");
      return out;
    }
    case FieldKind::Array:
    case FieldKind::Choice: break;  // arrays of arrays or of choices are not registrable
  }
  return {};
}

// The visitor is instantiated for each alternative of PropertyValue, so adding one that Value has
// no constructor for fails to compile. fromShared works the same way for SharedValue.
Value fromProperty(const PropertyValue& p) {
  return std::visit([](const auto& v) { return Value(v); }, p);
}

Value fromShared(const SharedValue& v) {
  return std::visit([](const auto& x) { return Value(x); }, v);
}

// Has no error path: without a scene or kit, the values that depend on it come back as none, empty
// text or 0.
Value readEngine(EngineValue which, const ReadContext& ctx) {
  Engine& e = ctx.engine;
  Scene* sc = e.scene();
  switch (which) {
    case EngineValue::TimeScale: return e.clock().timeScale();
    case EngineValue::FrameTime: return ctx.frameTime;
    case EngineValue::MasterVolume: return e.audio().masterVolume();
    case EngineValue::AudioPaused: return e.audio().paused();
    case EngineValue::SceneIndex: return sc ? Value(sc->buildIndex()) : Value();
    case EngineValue::SceneName: return sc ? Value(sc->name()) : Value();
    case EngineValue::GameTime: return e.clock().time();
    case EngineValue::Frame: return e.clock().frame();
    case EngineValue::Links: return Value::List(e.links().opened());
    case EngineValue::LinkCount: return int64_t(e.links().opened().size());
    case EngineValue::Log: return Value::List(e.debugLog().lines().begin(), e.debugLog().lines().end());
    case EngineValue::LogCount: return int64_t(e.debugLog().written());
    case EngineValue::Faults: return contentFaults(ctx.log);
    case EngineValue::FaultCount: return int64_t(contentFaults(ctx.log).size());
    case EngineValue::Focused: {
      Scene* sc = e.scene();
      // The scene is tested before the focus handle is resolved, and the resolved part is tested
      // again below, so a handle that finds no part reads as none.
      Part* part = sc && e.uiFocus().focused().valid() ? sc->part(e.uiFocus().focused()) : nullptr;
      return part ? Value(part->object().path()) : Value();
    }
    case EngineValue::Caption: {
      const SoundKit* sound = e.findKit<SoundKit>();
      return sound ? sound->caption() : std::string();
    }
    case EngineValue::GuideTarget:
    case EngineValue::GuideLabel:
    case EngineValue::GuideDistance:
    case EngineValue::GuideBearing:
    case EngineValue::GuideBanner: {
      const GuidanceKit* g = e.findKit<GuidanceKit>();
      const GuideMarker* target = g ? g->target() : nullptr;
      // Banner, distance and bearing need only the kit, so they are answered before the target is
      // tested; a banner can thus be read with no target. After that, a missing target gives an
      // empty label but none for the object path.
      if (which == EngineValue::GuideBanner) return g ? g->bannerText() : std::string();
      if (which == EngineValue::GuideDistance) return double(g ? g->distance() : 0);
      if (which == EngineValue::GuideBearing) return double(g ? g->bearing() : 0);
      if (!target) return which == EngineValue::GuideLabel ? Value(std::string()) : Value();
      return which == EngineValue::GuideLabel ? Value(target->label) : Value(target->object().path());
    }
  }
  return {};
}

Value readObject(ObjectProperty which, const SceneObject& o) {
  switch (which) {
    // The caller already holds an object, so this is true by construction; the false answer comes
    // from readSubject.
    case ObjectProperty::Exists: return true;
    case ObjectProperty::Active: return o.activeSelf();
    case ObjectProperty::ActiveInHierarchy: return o.activeInHierarchy();
    case ObjectProperty::Position: return o.position();
    case ObjectProperty::LocalPosition: return o.localPosition();
    // The `true` marks the vector as angles, so -90 and 270 count as equal in a comparison.
    // Position and scale must not carry it.
    case ObjectProperty::Euler: return Value(o.eulerAngles(), true);
    case ObjectProperty::LocalEuler: return Value(o.localEulerAngles(), true);
    case ObjectProperty::Scale: return o.localScale();
    case ObjectProperty::Name: return o.name();
    case ObjectProperty::Tag: return o.tag();
    case ObjectProperty::ChildCount: return o.childCount();
  }
  return {};
}

// A registered name hides a built-in property of the same name. A part without a KindInfo skips
// both registry lookups and can still match a built-in one.
std::optional<Value> readPartValue(const Subject& s, Part& part, std::string& error) {
  const KindInfo* kind = part.kind();
  if (const FieldInfo* f = kind ? kind->field(s.name) : nullptr) {
    if (f->type.kind != FieldKind::Array) return readField(*f, part);
    Value::List items = arrayItems(*f, part);
    if (s.count) return int64_t(items.size());
    if (s.element < 0) return items;
    // Negative elements returned the whole list above, so the cast to size_t cannot wrap. With 3
    // entries, element 2 is the last valid one and element 3 gives the error.
    if (size_t(s.element) >= items.size()) {
      error = "index " + std::to_string(s.element) + " is past the end of " + s.partKind + "." + s.name + " (" +
              std::to_string(items.size()) + " entries)";
      return std::nullopt;
    }
    // A null reference in an array reads as none, as a null reference field does.
    const FieldKind element = f->element.kind;
    // Restricting the conversion to reference kinds keeps a text array's element that really says
    // "none" as text.
    const bool reference = element == FieldKind::Object || element == FieldKind::PartRef || element == FieldKind::Asset;
    if (reference && items[size_t(s.element)] == "none") return Value();
    return items[size_t(s.element)];
  }
  if (const PropertyInfo* p = kind ? kind->property(s.name) : nullptr) return fromProperty(p->get(part));
  for (auto& [name, value] : builtInPartProperties(part))
    if (name == s.name) return value;
  error = describePart(part) + " has no field or property '" + s.name + "'";
  return std::nullopt;
}

}  // namespace

// The && makes `seen` advance only on matching parts: for kinds A, B, A and index 1, the first A
// leaves seen at 1, B is skipped and the second A is returned. A negative index finds nothing. The
// object keeps ownership of the part.
Part* findPart(const SceneObject& object, std::string_view kindName, int index) {
  int seen = 0;
  for (auto& p : object.parts())
    if (kindMatches(p->kind(), kindName) && seen++ == index) return p.get();
  return nullptr;
}

namespace {
// Searches depth first: the kind's own handler wins, then the bases in listed order, each with its
// own bases. Base names the registry doesn't know are skipped.
const HandlerInfo* handlerIn(const KindInfo& kind, std::string_view name, const Registry& registry, int depth) {
  if (const HandlerInfo* h = kind.handler(name)) return h;
  // Tested after the kind's own lookup, so a base nine steps up is still asked for the handler but
  // its bases are not.
  if (depth > 8) return nullptr;  // base kinds form short chains; this stops a loop
  for (auto& b : kind.baseKinds)
    if (const KindInfo* base = registry.find(b))
      if (const HandlerInfo* h = handlerIn(*base, name, registry, depth + 1)) return h;
  return nullptr;
}
}  // namespace

const HandlerInfo* findHandler(const KindInfo& kind, std::string_view name, const Registry& registry) {
  return handlerIn(kind, name, registry, 0);
}

std::string describePart(const Part& part) {
  std::string out = part.object().path() + ":" + part.kindName();
  int before = 0;
  for (auto& p : part.object().parts()) {
    if (p.get() == &part) break;
    // Counts earlier parts with the very same KindInfo, so the third BoxCollider prints as "[2]"
    // and the first has no index.
    if (p->kind() == part.kind()) ++before;
  }
  if (before > 0) out += "[" + std::to_string(before) + "]";
  return out;
}

Value readField(const FieldInfo& f, Part& part) {
  void* at = f.address(part);
  switch (f.type.kind) {
    case FieldKind::Int: return *static_cast<int32_t*>(at);
    case FieldKind::Float: return *static_cast<float*>(at);
    case FieldKind::Double: return *static_cast<double*>(at);
    case FieldKind::Bool: return *static_cast<bool*>(at);
    case FieldKind::Text: return *static_cast<std::string*>(at);
    case FieldKind::Vec3: return *static_cast<Vec3*>(at);
    case FieldKind::Object: {
      SceneObject* o = static_cast<ObjectRef*>(at)->get();
      return o ? Value(o->path()) : Value();
    }
    case FieldKind::PartRef: {
      // The callback returns a list even for a single reference, whose part is entry 0.
      const Part* p = f.referredParts ? f.referredParts(part).at(0) : nullptr;
      return p ? Value(describePart(*p)) : Value();
    }
    case FieldKind::Asset: {
      std::string name = assetName(f.type, at);
      return name == "none" ? Value() : Value(name);
    }
    case FieldKind::Array: return arrayItems(f, part);
    // getChoice converts the stored value to an index into `choices`, so scripts see the choice's
    // text and not its number.
    case FieldKind::Choice: return f.choices.at(f.getChoice(at));
  }
  return {};
}

// parseSubject accepts names by this test and readPartValue finds their values in
// builtInPartProperties, so a name added to one must be added to the other.
bool isBuiltInPartProperty(const KindInfo& kind, std::string_view name) {
  if (kind.type == typeid(SoundSource)) return name == "played" || name == "lastPlayed";
  return false;
}

std::vector<std::pair<std::string, Value>> builtInPartProperties(const Part& part) {
  std::vector<std::pair<std::string, Value>> out;
  if (auto* s = dynamic_cast<const SoundSource*>(&part)) {
    // The clips heard, in order: what "did it play the horn" reads.
    Value::List played;
    for (auto& r : s->records())
      if (r.kind == SoundRecord::Kind::Play) played.push_back(r.clip);
    // Must be copied before `played` is moved from on the next line.
    Value last = played.empty() ? Value() : Value(played.back());
    out.emplace_back("played", std::move(played));
    out.emplace_back("lastPlayed", std::move(last));
  }
  return out;
}

std::vector<std::string> contentFaults(const Logger& log) {
  std::vector<std::string> out;
  // compare() on a line shorter than the prefix sees only the characters there are and reports a
  // mismatch, so short lines need no length check.
  for (auto& line : log.lines())
    if (line.compare(0, kFaultPrefix.size(), kFaultPrefix) == 0) out.push_back(line.substr(kFaultPrefix.size()));
  return out;
}

std::optional<Value> readSubject(const Subject& s, const ReadContext& ctx, std::string& error) {
  switch (s.kind) {
    case Subject::Kind::Engine: return readEngine(s.engineValue, ctx);
    case Subject::Kind::Shared: {
      auto* entry = ctx.engine.registry().sharedValue(s.name);
      if (!entry) {
        error = "there is no shared value '" + s.name + "'";
        return std::nullopt;
      }
      return fromShared(entry->get());
    }
    case Subject::Kind::Saved:
      // An absent key is an answer, not a failure, which lets a script expect none.
      if (!ctx.prefs.has(s.name)) return Value();
      return Value(ctx.prefs.get(s.name));
    default: break;
  }
  Scene* sc = ctx.engine.scene();
  SceneObject* o = sc ? sc->find(s.objectPath) : nullptr;
  // Comes before the scene and object checks because a missing object, or no scene at all, must
  // read as false here; for other subjects it is an error.
  if (s.kind == Subject::Kind::Object && s.objectProperty == ObjectProperty::Exists) return o != nullptr;
  if (!sc) {
    error = "no scene is loaded";
    return std::nullopt;
  }
  if (!o) {
    error = "no object '" + s.objectPath + "' in scene '" + sc->name() + "'";
    return std::nullopt;
  }
  if (s.kind == Subject::Kind::Object) return readObject(s.objectProperty, *o);
  Part* part = findPart(*o, s.partKind, s.partIndex);
  if (!part) {
    error = "no " + s.partKind + (s.partIndex > 0 ? "[" + std::to_string(s.partIndex) + "]" : "") + " on '" +
            s.objectPath + "'";
    return std::nullopt;
  }
  if (s.kind == Subject::Kind::PartEnabled) return part->enabled();
  return readPartValue(s, *part, error);
}

}  // namespace terminus::playtest
