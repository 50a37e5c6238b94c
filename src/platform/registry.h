#pragma once
// Registry: every part kind (engine parts and game scripts) by its registered name, with
// its fields, button handlers and the methods a DelayedCall may name, the rules its scene
// must meet (platform/content_rules.h); and the shared values by their text names
// ("MenuManager.levelNumber"). One line per entry:
//
//   registry.add<PathMover>("PathMover")
//       .field("speed", &PathMover::speed, rules::notBelow(0))
//       .choice("atEnd", &PathMover::atEnd, {{"stop", MoverEnd::Stop}, {"loop", MoverEnd::Loop}})
//       .handler("Next", &MenuManager::Next)
//       .method("StartInitial", &PassengersController::StartInitial);
//   registry.shared("MenuManager.levelNumber", &MenuManagerState::levelNumber);
//
// Registering a kind or a shared value under a name already taken throws
// RegistrationError: it is a mistake in the program, found at start-up. Failed lookups
// return null; callers decide whether that is an error.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/content_rules.h"
#include "platform/math.h"
#include "platform/refs.h"
#include "platform/scene_script.h"

namespace terminus {

class SoundClip;
class Material;

/// What a field holds. Arrays name their element in FieldInfo::element.
enum class FieldKind { Int, Float, Double, Bool, Text, Vec3, Object, PartRef, Asset, Array, Choice };
const char* fieldKindName(FieldKind k);

struct FieldType {
  FieldKind kind = FieldKind::Int;
  std::type_index target = typeid(void);  // part or asset type for PartRef / Asset
};

struct FieldInfo {
  std::string name;
  FieldType type;
  FieldType element;  // for arrays
  std::function<void*(Part&)> address;  // the field inside a part of this kind
  /// Part references and arrays of them: the parts referred to, in order (null for a null
  /// reference), for readers that do not know the part type (playtests, state dumps).
  std::function<std::vector<const Part*>(Part&)> referredParts;
  /// Arrays: make the array at `array` hold `count` default elements; the address of
  /// element i (valid until the next resize). The scene loader fills arrays through these.
  std::function<void(void* array, size_t count)> resize;
  std::function<void*(void* array, size_t i)> elementAt;
  /// Part references and arrays of them: point the reference at `slot` (the field, or an
  /// element) to `target` if it is of the field's part type; false and unchanged otherwise.
  std::function<bool(void* slot, Part* target)> setPart;
  /// Choice fields: the names a scene may give, in order; get and set by index in them.
  std::vector<std::string> choices;
  std::function<size_t(const void* field)> getChoice;
  std::function<void(void* field, size_t index)> setChoice;
};

/// A name taken twice, or a registration that cannot work: a mistake in the program.
class RegistrationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// A value rule of one field, run by the scene loader: what is wrong, or nothing.
struct ValueCheck {
  std::string field;
  std::function<std::optional<std::string>(const Part&)> check;
};

/// A content rule, run by the content check: it reports into `out` (field empty for a
/// rule of the whole kind).
struct ContentCheck {
  std::string field;
  std::function<void(const Part&, RuleReport& out)> check;
};

enum class ArgKind { None, Int, Text };

/// A button handler's argument, as bound in the scene.
struct HandlerArg {
  int number = 0;
  std::string text;
};

struct HandlerInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Part&, const HandlerArg&)> call;
};

struct MethodInfo {
  std::string name;
  std::function<void(Part&)> call;
};

/// A read-only property that playtests and dumps read (a body's velocity, a mover's
/// progress): anything beyond the registered fields.
using PropertyValue = std::variant<bool, int64_t, double, std::string, Vec3>;

struct PropertyInfo {
  std::string name;
  std::function<PropertyValue(const Part&)> get;
};

struct KindInfo {
  std::string name;
  std::type_index type = typeid(void);
  bool script = false;
  bool hasFrame = true;       // the script overrides onFrame
  bool hasAfterFrame = true;  // the script overrides onAfterFrame
  std::function<std::unique_ptr<Part>()> create;
  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;
  std::vector<MethodInfo> methods;
  std::vector<PropertyInfo> properties;
  /// Checks a built part once its fields and references are filled (the scene loader calls
  /// it before the scene exists); returns what is wrong, naming the field.
  std::function<std::optional<std::string>(const Part&)> validate;
  std::vector<ValueCheck> valueChecks;
  std::vector<ContentCheck> contentChecks;
  std::vector<std::string> baseKinds;  // registered kinds this one derives from, for lookups

  /// What is wrong with a built part's values: the first broken value rule of a field
  /// ("speed: expected a number of 0 or more, got -1"), else the kind's own validate.
  std::optional<std::string> checkValues(const Part& part) const;

  const FieldInfo* field(std::string_view n) const;
  const HandlerInfo* handler(std::string_view n) const;
  const MethodInfo* method(std::string_view n) const;
  const PropertyInfo* property(std::string_view n) const;
};

/// A shared value's current or start value.
using SharedValue = std::variant<int32_t, bool, double, std::string>;

namespace detail {
template <class T>
struct FieldTraits;
template <>
struct FieldTraits<int32_t> {
  static FieldType type() { return {FieldKind::Int}; }
};
template <>
struct FieldTraits<float> {
  static FieldType type() { return {FieldKind::Float}; }
};
template <>
struct FieldTraits<double> {
  static FieldType type() { return {FieldKind::Double}; }
};
template <>
struct FieldTraits<bool> {
  static FieldType type() { return {FieldKind::Bool}; }
};
template <>
struct FieldTraits<std::string> {
  static FieldType type() { return {FieldKind::Text}; }
};
template <>
struct FieldTraits<Vec3> {
  static FieldType type() { return {FieldKind::Vec3}; }
};
template <>
struct FieldTraits<ObjectRef> {
  static FieldType type() { return {FieldKind::Object}; }
};
template <class T>
struct FieldTraits<PartRef<T>> {
  static FieldType type() { return {FieldKind::PartRef, typeid(T)}; }
};
template <class T>
struct FieldTraits<AssetRef<T>> {
  static FieldType type() { return {FieldKind::Asset, typeid(T)}; }
};
template <class T>
struct FieldTraits<Array<T>> {
  static FieldType type() { return {FieldKind::Array}; }
  static FieldType element() { return FieldTraits<T>::type(); }
};
template <class T>
concept ArrayField = requires { FieldTraits<T>::element(); };
template <class T>
struct IsPartRef : std::false_type {};
template <class T>
struct IsPartRef<PartRef<T>> : std::true_type {};
template <class R>
bool setPartRef(void* slot, Part* target) {
  using T = typename R::element_type;
  T* typed = target ? dynamic_cast<T*>(target) : nullptr;
  if (target && !typed) return false;
  *static_cast<R*>(slot) = R(typed);
  return true;
}
}  // namespace detail

class Registry;

/// The first object in the scene of `part` tagged `tag`, whatever is active; null when none.
const SceneObject* findTaggedAnywhere(const Part& part, std::string_view tag);

template <class T>
class KindBuilder {
 public:
  KindBuilder(Registry& r, KindInfo& k) : registry_(r), kind_(k) {}

  /// A field the scene fills by name, with the rules it must meet (content_rules.h).
  template <class V, class... Rules>
  KindBuilder& field(std::string name, V T::*member, const Rules&... rules) {
    (addRule(name, member, rules), ...);
    FieldInfo f;
    f.name = std::move(name);
    f.type = detail::FieldTraits<V>::type();
    if constexpr (detail::ArrayField<V>) f.element = detail::FieldTraits<V>::element();
    f.address = [member](Part& p) -> void* { return &(static_cast<T&>(p).*member); };
    if constexpr (detail::IsPartRef<V>::value) {
      f.referredParts = [member](Part& p) { return std::vector<const Part*>{(static_cast<T&>(p).*member).get()}; };
    } else if constexpr (detail::ArrayField<V>) {
      if constexpr (detail::IsPartRef<typename V::value_type>::value)
        f.referredParts = [member](Part& p) {
          std::vector<const Part*> out;
          for (auto& ref : static_cast<T&>(p).*member) out.push_back(ref.get());
          return out;
        };
    }
    if constexpr (detail::ArrayField<V>) {
      f.resize = [](void* a, size_t n) { static_cast<V*>(a)->assign(int(n)); };
      f.elementAt = [](void* a, size_t i) -> void* { return &static_cast<V*>(a)->items()[i]; };
      if constexpr (detail::IsPartRef<typename V::value_type>::value)
        f.setPart = &detail::setPartRef<typename V::value_type>;
    } else if constexpr (detail::IsPartRef<V>::value) {
      f.setPart = &detail::setPartRef<V>;
    }
    kind_.fields.push_back(std::move(f));
    return *this;
  }
  /// A field that holds one of a fixed set of values (an enum), named in the scene by the
  /// texts of `names`; any other text is refused when the scene loads.
  template <class E>
  KindBuilder& choice(std::string name, E T::*member, std::initializer_list<std::pair<const char*, E>> names) {
    static_assert(std::is_enum_v<E>, "a choice field is an enum");
    auto values = std::make_shared<std::vector<E>>();
    FieldInfo f;
    f.name = std::move(name);
    f.type = {FieldKind::Choice};
    for (const auto& [text, value] : names) {
      f.choices.push_back(text);
      values->push_back(value);
    }
    f.address = [member](Part& p) -> void* { return &(static_cast<T&>(p).*member); };
    f.getChoice = [values](const void* at) -> size_t {
      const E v = *static_cast<const E*>(at);
      for (size_t i = 0; i < values->size(); ++i)
        if ((*values)[i] == v) return i;
      return 0;
    };
    f.setChoice = [values](void* at, size_t i) { *static_cast<E*>(at) = (*values).at(i); };
    kind_.fields.push_back(std::move(f));
    return *this;
  }
  /// The scene must hold an object tagged `tag` (active or not; the first in scene order is
  /// the one a script would find), which meets `rules` (children, carries, ...).
  template <class... Rules>
  KindBuilder& needsTagged(std::string tag, const Rules&... rules) {
    static_assert((rules::ObjectRule<Rules> && ...), "needsTagged takes rules about one object");
    auto check = [tag, rules...](const Part& p, RuleReport& out) {
      const SceneObject* found = findTaggedAnywhere(p, tag);
      if (!found) {
        out.fail("the scene must hold an object tagged \"" + tag + "\"");
        return;
      }
      (rules.checkObject(*found, "", out), ...);
    };
    kind_.contentChecks.push_back({std::string(), check});
    return *this;
  }
  /// A content rule of the kind's own, for what the rules above cannot say; `check(part,
  /// out)` calls out.fail(...) for each thing wrong.
  template <class F>
  KindBuilder& rule(F check) {
    kind_.contentChecks.push_back(
        {std::string(), [check](const Part& p, RuleReport& out) { check(static_cast<const T&>(p), out); }});
    return *this;
  }
  KindBuilder& handler(std::string name, void (T::*fn)()) {
    kind_.handlers.push_back({std::move(name), ArgKind::None,
                              [fn](Part& p, const HandlerArg&) { (static_cast<T&>(p).*fn)(); }});
    return *this;
  }
  KindBuilder& handler(std::string name, void (T::*fn)(int)) {
    kind_.handlers.push_back({std::move(name), ArgKind::Int,
                              [fn](Part& p, const HandlerArg& a) { (static_cast<T&>(p).*fn)(a.number); }});
    return *this;
  }
  KindBuilder& handler(std::string name, void (T::*fn)(std::string)) {
    kind_.handlers.push_back({std::move(name), ArgKind::Text,
                              [fn](Part& p, const HandlerArg& a) { (static_cast<T&>(p).*fn)(a.text); }});
    return *this;
  }
  KindBuilder& method(std::string name, void (T::*fn)()) {
    kind_.methods.push_back({std::move(name), [fn](Part& p) { (static_cast<T&>(p).*fn)(); }});
    return *this;
  }
  /// A read-only property: `get` takes the part and returns bool, an integer, a number,
  /// text or a Vec3.
  template <class F>
  KindBuilder& property(std::string name, F get) {
    kind_.properties.push_back({std::move(name), [get](const Part& p) -> PropertyValue {
                                  auto v = get(static_cast<const T&>(p));
                                  using V = decltype(v);
                                  if constexpr (std::is_same_v<V, bool>) return v;
                                  else if constexpr (std::is_integral_v<V>) return int64_t(v);
                                  else if constexpr (std::is_floating_point_v<V>) return double(v);
                                  else if constexpr (std::is_same_v<V, Vec3>) return v;
                                  else return std::string(v);
                                }});
    return *this;
  }
  /// A check run by the scene loader once the part is filled (see KindInfo::validate).
  template <class F>
  KindBuilder& validate(F check) {
    kind_.validate = [check](const Part& p) -> std::optional<std::string> { return check(static_cast<const T&>(p)); };
    return *this;
  }
  /// This kind is also found by lookups for the registered kind `base` (a script's base class).
  KindBuilder& base(std::string baseName) {
    kind_.baseKinds.push_back(std::move(baseName));
    return *this;
  }

 private:
  template <class V, class R>
  void addRule(const std::string& name, V T::*member, const R& rule) {
    if constexpr (rules::ValueRule<R>) {
      static_assert(std::is_arithmetic_v<V>, "value rules are for numeric fields");
      kind_.valueChecks.push_back({name, [member, rule](const Part& p) {
                                     return rules::checkValue(double(static_cast<const T&>(p).*member), rule);
                                   }});
    } else {
      static_assert(rules::FieldContentRule<R, V>, "this rule does not apply to a field of this type");
      kind_.contentChecks.push_back(
          {name, [member, rule](const Part& p, RuleReport& out) { rule.check(static_cast<const T&>(p).*member, out); }});
    }
  }
  Registry& registry_;
  KindInfo& kind_;
};

class Registry {
 public:
  template <class T>
  KindBuilder<T> add(std::string name) {
    static_assert(std::is_base_of_v<Part, T>, "only parts can be registered");
    static_assert(std::is_default_constructible_v<T>, "parts are created by the scene loader");
    auto k = std::make_unique<KindInfo>();
    k->name = std::move(name);
    k->type = typeid(T);
    k->script = std::is_base_of_v<SceneScript, T>;
    k->create = [] { return std::unique_ptr<Part>(new T()); };
    if constexpr (std::is_base_of_v<SceneScript, T>) {
      // Scripts that keep the empty base hooks are left out of the per-frame walks.
      k->hasFrame = !std::is_same_v<decltype(&T::onFrame), void (SceneScript::*)()>;
      k->hasAfterFrame = !std::is_same_v<decltype(&T::onAfterFrame), void (SceneScript::*)()>;
    }
    KindInfo& ref = insert(std::move(k));
    return KindBuilder<T>(*this, ref);
  }

  const KindInfo* find(std::string_view name) const;
  const KindInfo* find(std::type_index type) const;
  const std::vector<std::unique_ptr<KindInfo>>& kinds() const { return kinds_; }

  // -- shared values -------------------------------------------------------------------
  /// Register a shared value; its current value is its start value.
  template <class V>
  void shared(std::string name, V* value) {
    shared(std::move(name), value, *value);
  }
  /// Register a shared value with the value it starts from, whatever it holds now (one that
  /// an earlier game in this process changed still resets to `start`).
  template <class V>
  void shared(std::string name, V* value, std::type_identity_t<V> start) {
    static_assert(std::is_same_v<V, int32_t> || std::is_same_v<V, bool> || std::is_same_v<V, double> ||
                      std::is_same_v<V, std::string>,
                  "shared values are integers, flags, numbers or text");
    if (sharedValue(name)) throw RegistrationError("the shared value '" + name + "' is registered twice");
    SharedEntry e;
    e.name = std::move(name);
    e.start = std::move(start);
    e.get = [value] { return SharedValue(*value); };
    e.set = [value](const SharedValue& v) {
      if (auto* p = std::get_if<V>(&v)) *value = *p;
    };
    shared_.push_back(std::move(e));
  }
  struct SharedEntry {
    std::string name;
    SharedValue start;
    std::function<SharedValue()> get;
    std::function<void(const SharedValue&)> set;
  };
  const SharedEntry* sharedValue(std::string_view name) const;
  const std::vector<SharedEntry>& sharedValues() const { return shared_; }
  /// Put every shared value back to its start value.
  void resetShared() const;

 private:
  KindInfo& insert(std::unique_ptr<KindInfo> k);
  std::vector<std::unique_ptr<KindInfo>> kinds_;
  std::map<std::string, KindInfo*, std::less<>> byName_;
  std::map<std::type_index, KindInfo*> byType_;
  std::vector<SharedEntry> shared_;
};

}  // namespace terminus
