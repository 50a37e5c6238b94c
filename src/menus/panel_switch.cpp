#include "menus/panel_switch.h"

#include "platform/content_fault.h"
#include "platform/registry.h"

namespace terminus {

void PanelSwitch::Switch() {
  for (ObjectRef& o : hide) o->setActive(false);
  for (ObjectRef& o : show) o->setActive(true);
  if (!then) return;
  // The binding, not the button: a disabled button would refuse a press.
  std::string error;
  UiButton::Binding binding = then->resolve(error);
  if (!binding.handler) {
    reportContentFault("then: " + error);
    return;
  }
  binding.handler->call(*binding.script, HandlerArg{.number = then->argInt, .text = then->argText});
}

}  // namespace terminus
