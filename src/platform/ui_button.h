#pragma once
// UiButton: a UI button with an interactable flag whose press calls a public handler of a
// script, bound by name in the scene: the target object, the handler's name and the
// argument it passes. The handler is the first one of that name among the target's
// scripts, in their order on the object; its registered signature says which argument
// (none, argInt or argText) it receives.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/part.h"
#include "platform/refs.h"

namespace terminus {

class SceneScript;
struct HandlerInfo;

class UiButton : public Part {
 public:
  bool interactable = true;  ///< a non-interactable button refuses presses
  ObjectRef target;          ///< the object whose script handles the press
  std::string handler;       ///< the handler's registered name, letter for letter
  int32_t argInt = 0;        ///< passed to a handler that takes an integer
  std::string argText;       ///< passed to a handler that takes text

  /// Calls the bound handler when the button is active, enabled and interactable, and
  /// returns nothing; otherwise returns why it refused. A binding that names no handler of
  /// the target's scripts is also a content fault. The handler is called whatever its own
  /// object's state, and runs to its end before this returns (the engine calls press() in
  /// step 2 of the frame).
  std::optional<std::string> press();

  struct Binding {
    SceneScript* script = nullptr;        // valid until the scene ends
    const HandlerInfo* handler = nullptr; // owned by the registry
  };
  /// The script and handler this button calls, or an empty binding and `error` saying why.
  Binding resolve(std::string& error) const;
  /// What is wrong with the binding as the scene wrote it (the scene loader's check): no
  /// such handler, a target without a handler name or the reverse, or an argument the
  /// handler does not take. A button with neither target nor handler is fine: it does nothing.
  std::optional<std::string> bindingError() const;
};

}  // namespace terminus
