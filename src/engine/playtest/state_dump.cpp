/*
 * Builds one JSON document from the running engine, the read context and the saved entries passed
 * in, then tidies its text. dumpState fills the top-level keys in a fixed order and hands each
 * scene object to objectJson, which hands each of its parts to partJson. Part values go through
 * toJson, so they share one mapping from Value to JSON. The finished text passes through
 * compactNumberArrays last, because the JSON library's indented output puts each array element on
 * its own line.
 */
#include "engine/playtest/state_dump.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "platform/registry.h"

namespace terminus::playtest {

namespace {

// Keys stay in the order written, so every object reads path first.
using json = nlohmann::ordered_json;

// -0 prints as 0: a sign nobody can see in the game is noise in a diff.
double clean(float f) { return f == 0 ? 0.0 : double(f); }
json vec(Vec3 v) { return json::array({clean(v.x), clean(v.y), clean(v.z)}); }

// Arrays of plain numbers (vectors, colours) go on one line.
std::string compactNumberArrays(const std::string& text) {
  // Works on the finished text in one pass. For example, a "[", line break, "1.0,", line break,
  // "2.5", line break, "]" becomes [1.0, 2.5].
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Strings go first so that brackets inside a name or log line are never taken for an array. A
    // backslash skips two characters, so an escaped quote does not end the string.
    if (text[i] == '"') {  // copy a string through its closing quote, untouched
      size_t k = i + 1;
      while (k < text.size() && text[k] != '"') k += text[k] == '\\' ? 2 : 1;
      out.append(text, i, k - i + 1);
      i = k;
      continue;
    }
    if (text[i] != '[') {
      out += text[i];
      continue;
    }
    // Look ahead to the first closing bracket. Any character that cannot belong to a number list,
    // such as a quote, a brace or a nested "[", rules the array out.
    size_t end = i + 1;
    bool plain = true;
    while (end < text.size() && text[end] != ']') {
      char c = text[end];
      if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == 'e' ||
            c == 'E' || c == ',' || c == ' ' || c == '\n')) {
        plain = false;
        break;
      }
      ++end;
    }
    // Emit just the bracket and carry on behind it, so that a number array nested inside this one
    // still gets its own turn.
    if (!plain || end >= text.size()) {
      out += text[i];
      continue;
    }
    out += '[';
    bool gap = false;
    for (size_t k = i + 1; k < end; ++k) {
      char c = text[k];
      if (c == ' ' || c == '\n') {
        gap = true;
        continue;
      }
      // A run of spaces and line breaks shrinks to one space after a comma and to nothing next to
      // the brackets.
      if (gap && out.back() == ',') out += ' ';
      gap = false;
      out += c;
    }
    out += ']';
    i = end;
  }
  return out;
}

json toJson(const Value& v) {
  struct Visitor {
    json operator()(std::monostate) const { return nullptr; }
    json operator()(bool b) const { return b; }
    json operator()(int64_t i) const { return i; }
    // JSON has no notation for infinity or NaN, so these are written as the texts "inf", "-inf"
    // and "nan".
    json operator()(double d) const { return std::isfinite(d) ? json(d) : json(formatNumber(d)); }
    json operator()(const std::string& s) const { return s; }
    json operator()(Vec3 p) const { return vec(p); }
    json operator()(const Value::List& l) const { return l; }
  };
  return std::visit(Visitor{}, v.data);
}

json partJson(Part& part) {
  json p;
  p["kind"] = part.kindName();
  p["enabled"] = part.enabled();
  const KindInfo* kind = part.kind();
  // Without kind information there is nothing to list, so the entry ends with its name and flag.
  // Below, "fields" and "properties" are likewise left out when they would be empty.
  if (!kind) return p;
  if (!kind->fields.empty()) {
    json fields = json::object();
    for (auto& f : kind->fields) fields[f.name] = toJson(readField(f, part));
    p["fields"] = std::move(fields);
  }
  auto extra = builtInPartProperties(part);
  if (!kind->properties.empty() || !extra.empty()) {
    json props = json::object();
    for (auto& prop : kind->properties)
      props[prop.name] = toJson(std::visit([](const auto& v) { return Value(v); }, prop.get(part)));
    // Written after the registered properties, so a built-in one of the same name replaces the
    // registered value.
    for (auto& [name, value] : extra) props[name] = toJson(value);
    p["properties"] = std::move(props);
  }
  return p;
}

// Objects are not nested in the dump: the path alone tells where one sits in the hierarchy.
json objectJson(SceneObject& o) {
  json j;
  j["path"] = o.path();
  j["tag"] = o.tag();
  j["active"] = o.activeSelf();
  j["activeInHierarchy"] = o.activeInHierarchy();
  j["position"] = vec(o.position());
  j["euler"] = vec(o.eulerAngles());
  j["localPosition"] = vec(o.localPosition());
  j["localEuler"] = vec(o.localEulerAngles());
  j["scale"] = vec(o.localScale());
  json parts = json::array();
  for (auto& p : o.parts()) parts.push_back(partJson(*p));
  j["parts"] = std::move(parts);
  return j;
}

json sharedJson(const SharedValue& v) {
  return std::visit([](const auto& x) { return json(x); }, v);
}

}  // namespace

std::string dumpState(const ReadContext& ctx, const StoreEntries& store) {
  Engine& e = ctx.engine;
  json doc;
  Scene* sc = e.scene();
  // With no scene running this is null and "objects" stays an empty array, so both keys are
  // present either way.
  doc["scene"] = sc ? json{{"name", sc->name()}, {"buildIndex", sc->buildIndex()}} : json(nullptr);
  doc["clock"] = {{"frame", e.clock().frame()},
                  {"gameTime", e.clock().time()},
                  {"timeScale", e.clock().timeScale()},
                  {"frameTime", ctx.frameTime},
                  {"physicsSteps", e.physicsSteps()}};
  doc["audio"] = {{"masterVolume", e.audio().masterVolume()}, {"paused", e.audio().paused()}};
  json objects = json::array();
  if (sc)
    for (auto* o : sc->objectsInOrder()) objects.push_back(objectJson(*o));
  doc["objects"] = std::move(objects);
  json shared = json::object();
  for (auto& entry : e.registry().sharedValues()) shared[entry.name] = sharedJson(entry.get());
  doc["shared"] = std::move(shared);
  json saved = json::object();
  for (auto& [key, value] : store) saved[key] = value;
  doc["store"] = std::move(saved);
  doc["links"] = e.links().opened();
  doc["log"] = e.debugLog().lines();
  doc["faults"] = contentFaults(ctx.log);
  // Text from content may hold bytes that are not UTF-8; replace them rather than fail.
  return compactNumberArrays(doc.dump(2, ' ', false, json::error_handler_t::replace));
}

}  // namespace terminus::playtest
