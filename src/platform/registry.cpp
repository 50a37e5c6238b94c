/*
 * Stores the registered part kinds and shared values, and answers lookups on them by name or C++
 * type. KindBuilder, in the header, fills each KindInfo after insert() has indexed it, so a kind
 * can be found before its fields and rules are complete. Registration therefore has to finish
 * before lookups are relied on. Lookups scan or search by exact name and give null on a miss.
 */
#include "platform/registry.h"

#include "platform/scene.h"

namespace terminus {

const char* fieldKindName(FieldKind k) {
  switch (k) {
    case FieldKind::Int: return "an integer";
    case FieldKind::Float:
    case FieldKind::Double: return "a number";
    case FieldKind::Bool: return "true or false";
    case FieldKind::Text: return "a text";
    case FieldKind::Vec3: return "an array of 3 numbers";
    case FieldKind::Object: return "an object reference";
    case FieldKind::PartRef: return "a part reference";
    case FieldKind::Asset: return "an asset name";
    case FieldKind::Array: return "an array";
    case FieldKind::Choice: return "one of a set of names";
  }
  return "?";
}

std::optional<std::string> KindInfo::checkValues(const Part& part) const {
  // Rules run in registration order and stop at the first failure, so validate sees only parts
  // whose field rules all passed.
  for (const auto& rule : valueChecks)
    if (auto problem = rule.check(part)) return rule.field + ": " + *problem;
  if (validate) return validate(part);
  return std::nullopt;
}

// The pointer aims into the vector, so adding another field to this kind can invalidate it.
const FieldInfo* KindInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const HandlerInfo* KindInfo::handler(std::string_view n) const {
  for (auto& h : handlers)
    if (h.name == n) return &h;
  return nullptr;
}
const MethodInfo* KindInfo::method(std::string_view n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

const PropertyInfo* KindInfo::property(std::string_view n) const {
  for (auto& p : properties)
    if (p.name == n) return &p;
  return nullptr;
}

const SceneObject* findTaggedAnywhere(const Part& part, std::string_view tag) {
  const Scene* scene = part.object().scene();
  if (!scene) return nullptr;
  for (const SceneObject* o : scene->objectsInOrder())
    if (o->tag() == tag) return o;
  return nullptr;
}

std::string registeredKindName(const Registry& registry, std::type_index type) {
  const KindInfo* k = registry.find(type);
  return k ? k->name : std::string("(unregistered part)");
}

KindInfo& Registry::insert(std::unique_ptr<KindInfo> k) {
  // Both checks come before any change, so a throw leaves the registry as it was.
  if (byName_.count(k->name)) throw RegistrationError("the part kind '" + k->name + "' is registered twice");
  if (byType_.count(k->type))
    throw RegistrationError("one C++ type is registered as both '" + byType_.at(k->type)->name + "' and '" +
                            k->name + "'");
  // The KindInfo stays at its heap address when the unique_ptr moves or kinds_ grows, which keeps
  // the map pointers and the builder's reference valid.
  KindInfo& ref = *k;
  byName_[ref.name] = &ref;
  byType_[ref.type] = &ref;
  kinds_.push_back(std::move(k));
  return ref;
}

const KindInfo* Registry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const KindInfo* Registry::find(std::type_index type) const {
  // Matches the exact type only; baseKinds is not consulted.
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const Registry::SharedEntry* Registry::sharedValue(std::string_view name) const {
  for (auto& e : shared_)
    if (e.name == name) return &e;
  return nullptr;
}

void Registry::resetShared() const {
  // Possible in a const method because set writes through a pointer to a variable outside the
  // registry.
  for (auto& e : shared_) e.set(e.start);
}

}  // namespace terminus
