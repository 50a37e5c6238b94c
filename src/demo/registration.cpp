// Registration of the demo scene's scripts (content/scenes/demo.json). One line each.
#include "demo/demo_bus.h"
#include "demo/demo_doors.h"
#include "demo/demo_ledger.h"
#include "demo/registration.h"

#include "platform/registry.h"

namespace terminus {

void demo::registerAll(Registry& r) {
  using namespace demo;
  // The strings are separate from the C++ member names, so renaming a member here does not change
  // the name it is registered under.
  r.add<DemoBus>("DemoBus")
      .field("stops", &DemoBus::stops)
      .field("speed", &DemoBus::speed)
      .field("dwell", &DemoBus::dwell)
      .field("doors", &DemoBus::doors)
      .field("display", &DemoBus::display)
      .field("servedKey", &DemoBus::servedKey)
      .handler("RequestStop", &DemoBus::RequestStop)
      .validate([](const DemoBus& b) -> std::optional<std::string> {
        // A speed of 0 would make every hop in Route zero long and the drive endless. Both tests
        // are negated comparisons so that NaN, which compares false with everything, is refused
        // too.
        if (!(b.speed > 0)) return "speed: expected metres per second above 0";
        if (!(b.dwell >= 0)) return "dwell: expected seconds, 0 or more";
        return std::nullopt;
      });
  r.add<DemoDoors>("DemoDoors");
  r.add<DemoLedger>("DemoLedger").field("key", &DemoLedger::key);
}

}  // namespace terminus
