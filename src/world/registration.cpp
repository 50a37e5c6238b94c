// Registration of the world's scripts, with what each needs of its scene. One line per
// field and handler.
#include "world/registration.h"

#include "platform/box_collider.h"
#include "platform/path_mover.h"
#include "platform/registry.h"
#include "platform/rigid_body.h"
#include "platform/trigger_volume.h"
#include "world/camtwo.h"
#include "world/innertire.h"
#include "world/new_traffic.h"
#include "world/rainfalse.h"
#include "world/rainmanage.h"
#include "world/rainstop.h"
#include "world/rainstopbylevels.h"
#include "world/raintrue.h"
#include "world/rotate.h"
#include "world/rotate2.h"
#include "world/rotate_tyre.h"
#include "world/rotater.h"
#include "world/textfalse.h"
#include "world/tirerotation.h"
#include "world/treefoff.h"

namespace terminus {

namespace {

// Views 0 to 2 are the buttons' and view 4 the "5" key's.
constexpr int kCameraViews = 5;

/// A sensor sits on a direct child of its traffic vehicle, beside its volume. The vehicle
/// carries the tag "Traffic", its body and its main collider on one object (so other
/// sensors read its tag) and the PathMover the sensor halts and restarts.
void trafficSensorRule(const NewTraffic& sensor, RuleReport& out) {
  const SceneObject& self = sensor.object();
  rules::carries<TriggerVolume>().checkObject(self, "", out);
  const SceneObject* vehicle = self.parent();
  if (!vehicle) {
    out.fail("'" + self.path() + "' must be a child of its traffic vehicle, which carries the PathMover");
    return;
  }
  rules::tagged("Traffic").checkObject(*vehicle, "the vehicle ", out);
  rules::carries<PathMover>().checkObject(*vehicle, "the vehicle ", out);
  rules::carries<RigidBody>().checkObject(*vehicle, "the vehicle ", out);
  rules::carries<BoxCollider>().checkObject(*vehicle, "the vehicle ", out);
}

/// What the player drives through must be a volume.
void throughVolumeRule(const rainstop& zone, RuleReport& out) {
  rules::carries<TriggerVolume>().checkObject(zone.object(), "", out);
}

}  // namespace

void world::registerAll(Registry& r) {
  using rules::required;
  r.add<NewTraffic>("NewTraffic")
      .field("hornSound", &NewTraffic::hornSound, required)
      .field("tyres", &NewTraffic::tyres)
      .rule(trafficSensorRule);
  r.add<RotateTyre>("RotateTyre");
  r.add<Camtwo>("Camtwo")
      .field("views", &Camtwo::views, rules::atLeast(kCameraViews))
      .field("transitionSpeed", &Camtwo::transitionSpeed, rules::notBelow(0))
      .field("prevbtn", &Camtwo::prevbtn, required)
      .handler("Next", &Camtwo::Next)
      .handler("Previo", &Camtwo::Previo)
      .property("currentView", [](const Camtwo& c) { return c.heading() ? c.heading()->path() : std::string(); });
  r.add<Rotate>("Rotate").field("speed", &Rotate::speed);
  r.add<Rotate2>("Rotate2");
  r.add<Rotater>("Rotater");
  r.add<innertire>("innertire");
  r.add<tirerotation>("tirerotation");
  r.add<rainfalse>("rainfalse").field("RainOff", &rainfalse::RainOff, required);
  r.add<rainstop>("rainstop")
      .field("rainstopp", &rainstop::rainstopp, required)
      .rule(throughVolumeRule);
  r.add<rainstopbylevels>("rainstopbylevels").field("RainStopLevels", &rainstopbylevels::RainStopLevels, required);
  r.add<treefoff>("treefoff").field("offtrees", &treefoff::offtrees, required);
  r.add<textfalse>("textfalse").field("TextFalse", &textfalse::TextFalse, required);
  r.add<raintrue>("raintrue").field("barishhojaway", &raintrue::barishhojaway);
  r.add<rainmanage>("rainmanage");
}

}  // namespace terminus
