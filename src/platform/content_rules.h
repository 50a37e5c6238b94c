#pragma once
// Content rules: what a part needs of its scene, declared where it is registered, next to
// the field each rule is about:
//
//   r.add<PassengersController>("PassengersController")
//       .field("doorFront", &PC::doorFront, rules::required)
//       .field("sittingCubes", &PC::sittingCubes, rules::atLeast(9))
//       .field("trafficVehicles", &PC::trafficVehicles, rules::carries<PathMover>())
//       .needsTagged("PathManager", rules::children(2), rules::eachChildCarries<WaypointPath>());
//   r.add<DemoBus>("DemoBus").field("speed", &DemoBus::speed, rules::above(0));
//
// Two sorts, checked at different times:
//  - Value rules (above, notBelow, within; and choice fields, see registry.h) say what a
//    field may hold. A scene that breaks one does not load; the error names the file, the
//    JSON pointer and what was expected.
//  - Content rules (required, atLeast, children, eachChildCarries, tagged, carries,
//    needsTagged and a kind's own .rule()) say what the scene must hold around the part. A
//    scene that breaks one still loads (the script then meets inert values and logs content
//    faults as it runs); `terminus check-content` reports every broken rule with the scene,
//    the object's path and the field.
// Content rules look at the scene as its file builds it, whatever is active: level trees
// and vehicles are switched off in the file and shown by scripts. A part the file disables
// is not checked (a showroom bus keeps its route controller, switched off).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <type_traits>
#include <vector>

#include "platform/refs.h"
#include "platform/scene_object.h"

namespace terminus {

class Registry;

/// One broken content rule.
struct ContentFinding {
  std::string objectPath;  ///< the object whose part declares the rule
  std::string kind;        ///< that part's registered kind
  std::string field;       ///< the field the rule is about; empty for a rule of the kind
  std::string message;     ///< what is wrong, in words
};

/// Where a content rule reports what it finds; the checker sets the place.
class RuleReport {
 public:
  explicit RuleReport(const Registry& registry) : registry_(registry) {}
  const Registry& registry() const { return registry_; }
  void fail(std::string message) { findings_.push_back({objectPath_, kind_, field_, std::move(message)}); }
  const std::vector<ContentFinding>& findings() const { return findings_; }

  // The checker, before each rule.
  void at(std::string objectPath, std::string kind, std::string field) {
    objectPath_ = std::move(objectPath);
    kind_ = std::move(kind);
    field_ = std::move(field);
  }

 private:
  const Registry& registry_;
  std::string objectPath_, kind_, field_;
  std::vector<ContentFinding> findings_;
};

/// The registered name of the part type `type` ("PathMover"), for messages.
std::string registeredKindName(const Registry& registry, std::type_index type);

namespace rules {

namespace detail {
template <class V>
struct IsArray : std::false_type {};
template <class T>
struct IsArray<Array<T>> : std::true_type {};
template <class V>
struct IsObjectLike : std::false_type {};
template <>
struct IsObjectLike<ObjectRef> : std::true_type {};
template <class T>
struct IsObjectLike<PartRef<T>> : std::true_type {};
template <class V>
concept Reference = requires(const V& v) {
  v.get();
  bool(v);
};

/// The object a reference leads to (the part's object for a part reference); null when
/// the reference is not set.
template <class V>
const SceneObject* objectOf(const V& ref) {
  if constexpr (std::is_same_v<V, ObjectRef>) return ref.get();
  else return ref ? &ref.get()->object() : nullptr;
}

/// The objects a field leads to, one per reference (null where one is not set).
template <class V>
std::vector<const SceneObject*> objectsOf(const V& field) {
  std::vector<const SceneObject*> out;
  if constexpr (IsArray<V>::value) {
    for (const auto& ref : field) out.push_back(objectOf(ref));
  } else {
    out.push_back(objectOf(field));
  }
  return out;
}

std::string entryLabel(size_t i, size_t count);
}  // namespace detail

// -- content rules on references -------------------------------------------------------

/// The reference is set; on an array, it has entries and every one is set.
struct Required {
  template <class V>
  void check(const V& field, RuleReport& out) const {
    if constexpr (detail::IsArray<V>::value) {
      if (field.empty()) out.fail("is empty; it must be filled");
      if constexpr (detail::Reference<typename V::value_type>)
        for (int i = 0; i < field.size(); ++i)
          if (!field[i]) out.fail("entry " + std::to_string(i) + " is not set");
    } else {
      static_assert(detail::Reference<V>, "rules::required is for references and arrays");
      if (!field) out.fail("is not set");
    }
  }
};
inline constexpr Required required{};

/// An array of at least `count` entries, each one set when they are references.
struct AtLeast {
  int count;
  template <class V>
  void check(const V& field, RuleReport& out) const {
    static_assert(detail::IsArray<V>::value, "rules::atLeast is for arrays");
    if (field.size() < count)
      out.fail("needs at least " + std::to_string(count) + " entries, has " + std::to_string(field.size()));
    if constexpr (detail::Reference<typename V::value_type>)
      for (int i = 0; i < field.size(); ++i)
        if (!field[i]) out.fail("entry " + std::to_string(i) + " is not set");
  }
};
constexpr AtLeast atLeast(int count) { return {count}; }

/// A rule about each object a field refers to (unset references are left to
/// rules::required); the rule itself says what it wants of one object in checkObject().
template <class Rule>
struct EachObject {
  template <class V>
  void check(const V& field, RuleReport& out) const {
    auto objects = detail::objectsOf(field);
    for (size_t i = 0; i < objects.size(); ++i)
      if (objects[i]) static_cast<const Rule&>(*this).checkObject(*objects[i], detail::entryLabel(i, objects.size()), out);
  }
};

/// Each object referred to has at least `count` children.
struct Children : EachObject<Children> {
  int count = 0;
  void checkObject(const SceneObject& o, const std::string& label, RuleReport& out) const {
    if (o.childCount() < count)
      out.fail(label + "'" + o.path() + "' needs at least " + std::to_string(count) + " children, has " +
               std::to_string(o.childCount()));
  }
};
constexpr Children children(int count) {
  Children c;
  c.count = count;
  return c;
}

/// Each object referred to carries the tag, exactly.
struct Tagged : EachObject<Tagged> {
  std::string_view tag;
  void checkObject(const SceneObject& o, const std::string& label, RuleReport& out) const {
    if (o.tag() != tag)
      out.fail(label + "'" + o.path() + "' must be tagged \"" + std::string(tag) + "\", is tagged \"" + o.tag() +
               "\"");
  }
};
constexpr Tagged tagged(std::string_view tag) {
  Tagged t;
  t.tag = tag;
  return t;
}

/// Each object referred to carries a part of kind P.
template <class P>
struct Carries : EachObject<Carries<P>> {
  void checkObject(const SceneObject& o, const std::string& label, RuleReport& out) const {
    if (!o.template tryPart<P>())
      out.fail(label + "'" + o.path() + "' must carry a " + registeredKindName(out.registry(), typeid(P)));
  }
};
template <class P>
constexpr Carries<P> carries() {
  return {};
}

/// Every child of each object referred to carries a part of kind P (a path container whose
/// children are the paths).
template <class P>
struct EachChildCarries : EachObject<EachChildCarries<P>> {
  void checkObject(const SceneObject& o, const std::string& label, RuleReport& out) const {
    for (const SceneObject* c : o.children())
      if (!c->template tryPart<P>())
        out.fail(label + "child '" + c->path() + "' must carry a " + registeredKindName(out.registry(), typeid(P)));
  }
};
template <class P>
constexpr EachChildCarries<P> eachChildCarries() {
  return {};
}

/// A rule that applies to a single object (usable with needsTagged).
template <class R>
concept ObjectRule = requires(const R& r, const SceneObject& o, RuleReport& out) {
  r.checkObject(o, std::string(), out);
};

// -- value rules: a scene breaking one does not load ------------------------------------

/// A finite number above `bound`.
struct Above {
  double bound;
};
constexpr Above above(double bound) { return {bound}; }

/// A finite number of `bound` or more.
struct NotBelow {
  double bound;
};
constexpr NotBelow notBelow(double bound) { return {bound}; }

/// A number from `low` to `high`, both included.
struct Within {
  double low, high;
};
constexpr Within within(double low, double high) { return {low, high}; }

/// What is wrong with `value` under a value rule, or nothing.
std::optional<std::string> checkValue(double value, const Above& r);
std::optional<std::string> checkValue(double value, const NotBelow& r);
std::optional<std::string> checkValue(double value, const Within& r);

template <class R>
concept ValueRule = requires(const R& r) { checkValue(0.0, r); };
template <class R, class V>
concept FieldContentRule = requires(const R& r, const V& v, RuleReport& out) { r.check(v, out); };

}  // namespace rules
}  // namespace terminus
