/*
 * Adds one to a saved counter when the scene begins, then logs it.
 */
#include "demo/demo_ledger.h"

namespace terminus::demo {

void DemoLedger::onBegin() {
  // Asked before the write, which creates the key.
  bool first = !prefs().has(key);
  prefs().set(key, prefs().get(key) + 1);
  debugLog().write("this is demo run " + std::to_string(prefs().get(key)) + " (saved key '" + key + "'" +
                   (first ? ", new in this profile)" : ")"));
}

}  // namespace terminus::demo
