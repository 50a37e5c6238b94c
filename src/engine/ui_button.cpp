/*
 * Turns a button's target object, handler name and argument into a call on a script. resolve()
 * searches the target's scripts for the handler; bindingError() uses it to check a binding without
 * calling anything, and press() uses it to make the call. Both return nothing on success and a
 * readable reason otherwise.
 */
#include "platform/ui_button.h"

#include "engine/hook_call.h"
#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/scene_script.h"

namespace terminus {

namespace {

// A kind's own handler, or one registered on a kind it derives from.
const HandlerInfo* findHandler(const KindInfo& kind, std::string_view name, const Registry* registry, int depth = 0) {
  // The kind itself is asked before its bases, so a derived kind's handler hides a base's of the
  // same name.
  if (const HandlerInfo* h = kind.handler(name)) return h;
  // The depth limit ends the search if kinds name each other as bases in a circle. Ancestors up to
  // nine levels up are still tried.
  if (!registry || depth > 8) return nullptr;
  for (const auto& baseName : kind.baseKinds)
    if (const KindInfo* base = registry->find(baseName))
      if (const HandlerInfo* h = findHandler(*base, name, registry, depth + 1)) return h;
  return nullptr;
}

const char* argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an integer";
    case ArgKind::Text: return "text";
  }
  return "?";
}

}  // namespace

UiButton::Binding UiButton::resolve(std::string& error) const {
  if (!target) {
    error = handler.empty() ? "nothing is bound" : "handler '" + handler + "' has no target object";
    return {};
  }
  SceneObject& t = *target;
  if (handler.empty()) {
    error = "the target '" + t.path() + "' is bound with no handler name";
    return {};
  }
  const Registry* registry = t.scene() ? &t.scene()->runtime().registry() : nullptr;
  std::string scripts;
  for (const auto& p : t.parts()) {
    auto* s = dynamic_cast<SceneScript*>(p.get());
    if (!s || !s->kind()) continue;
    // The first script, in part order, that has the handler wins.
    if (const HandlerInfo* h = findHandler(*s->kind(), handler, registry)) return {s, h};
    scripts += (scripts.empty() ? "" : ", ") + s->kindName();
  }
  error = "no script on '" + t.path() + "' has a handler '" + handler + "' (scripts there: " +
          (scripts.empty() ? "none" : scripts) + ")";
  return {};
}

std::optional<std::string> UiButton::bindingError() const {
  // A button with neither target nor handler counts as valid here, though press() still refuses
  // it.
  if (!target && handler.empty()) return std::nullopt;
  std::string error;
  Binding b = resolve(error);
  if (!b.handler) return error;
  // Zero and empty text mean "not given", so a handler taking an integer may be bound with 0. An
  // argInt of 3 on a handler that takes text is an error.
  bool givesInt = argInt != 0, givesText = !argText.empty();
  ArgKind takes = b.handler->arg;
  if ((givesInt && takes != ArgKind::Int) || (givesText && takes != ArgKind::Text))
    return "handler '" + handler + "' takes " + argKindName(takes) + ", but the binding passes " +
           (givesText ? "text" : "an integer");
  return std::nullopt;
}

std::optional<std::string> UiButton::press() {
  std::string where = "button '" + object().path() + "'";
  if (!object().scene()) return where + " is not in a scene";
  if (!object().activeInHierarchy()) return where + " is hidden";
  if (!enabled()) return where + " is disabled";
  if (!interactable) return where + " is not interactable";
  std::string error;
  Binding b = resolve(error);
  if (!b.handler) {
    // A wholly unbound button only returns its reason; a half-made or unmatched binding is also
    // reported as a content fault.
    if (target || !handler.empty()) reportContentFault(where + ": " + error);
    return where + ": " + error;
  }
  HandlerArg arg{argInt, argText};
  callHook(b.script, b.handler->name.c_str(), [&] { b.handler->call(*b.script, arg); });
  return std::nullopt;
}

}  // namespace terminus
