#include "menus/car_selection.h"

#include <string>

namespace terminus {

namespace {
/// Where the backward step wraps to: a fixed entry, whatever the length of `t`.
constexpr int32_t kWrapBackTo = 2;
}  // namespace

// The other objects keep the state the scene gave them.
void CarSelection::onBegin() { t[c]->setActive(true); }

void CarSelection::onFrame() { debugLog().write(std::to_string(c)); }

void CarSelection::changecolor() {
  ++c;
  if (c > t.size() - 1) c = 0;
  logIndex();
  showOnly(c);
}

void CarSelection::changecolor1() {
  --c;
  if (c < 0) c = kWrapBackTo;
  logIndex();
  showOnly(c);
}

void CarSelection::logIndex() { debugLog().write(std::to_string(c) + "cuurent index"); }

void CarSelection::showOnly(int shown) {
  for (ObjectRef& o : t) o->setActive(false);
  t[shown]->setActive(true);
}

}  // namespace terminus
