/*
 * The value is logged before it steps, so a press at 3 logs 3 and leaves 1.
 */
#include "menus/control_change.h"

#include <string>

namespace terminus {

namespace {
constexpr int kSettings = 3;
}  // namespace

void Control_change::onBegin() { controlnum = 1; }

void Control_change::changeControl() {
  debugLog().write(std::to_string(controlnum));
  ++controlnum;
  if (controlnum == kSettings + 1) controlnum = 1;
}

}  // namespace terminus
