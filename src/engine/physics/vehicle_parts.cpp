// Registration of the vehicle parts: the controller (bus tuning), the jeep's controller,
// and the autopilot. Playtests read the properties listed here.
#include <cmath>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "platform/autopilot.h"
#include "platform/autopilot_route.h"
#include "platform/waypoint_path.h"
#include "platform/vehicle_controller.h"

namespace terminus {

namespace {

// Gives the text that the "source" property shows. The return after the switch covers a value
// outside the three enumerators.
const char* sourceName(VehicleInputSource s) {
  switch (s) {
    case VehicleInputSource::Player: return "player";
    case VehicleInputSource::Autopilot: return "autopilot";
    case VehicleInputSource::Code: return "code";
  }
  return "code";
}

// Climbs from the object's parent to the root, comparing addresses. The walk starts at the parent,
// so an object does not count as below itself.
bool below(const SceneObject& o, const SceneObject& ancestor) {
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

// Returns the first problem found, as a message that starts with the field's name, or nullopt when
// every check passes. It takes the base class, so both controller kinds go through the same
// checks.
std::optional<std::string> checkController(const VehicleController& c) {
  struct Positive {
    const char* name;
    float value;
  };
  const Positive positive[] = {{"topSpeed", c.topSpeed},          {"wheelRadius", c.wheelRadius},
                               {"suspensionStiffness", c.suspensionStiffness}};
  // Written as a negated comparison so that NaN fails too, since any comparison with NaN is false.
  // Infinity would pass it, hence the separate finite test.
  for (auto& p : positive)
    if (!(p.value > 0) || !std::isfinite(p.value)) return std::string(p.name) + ": expected a number above 0";
  // Zero is allowed for these: it turns the force, limit or damping off, whereas the three fields
  // above must stay above zero.
  const Positive nonNegative[] = {{"engineForce", c.engineForce},
                                  {"brakeForce", c.brakeForce},
                                  {"handbrakeForce", c.handbrakeForce},
                                  {"rollingResistance", c.rollingResistance},
                                  {"drag", c.drag},
                                  {"reverseTopSpeed", c.reverseTopSpeed},
                                  {"maxSteerAngle", c.maxSteerAngle},
                                  {"steerSpeed", c.steerSpeed},
                                  {"suspensionRestLength", c.suspensionRestLength},
                                  {"suspensionTravel", c.suspensionTravel},
                                  {"suspensionDamping", c.suspensionDamping},
                                  {"suspensionCompression", c.suspensionCompression},
                                  {"frictionSlip", c.frictionSlip},
                                  {"rollInfluence", c.rollInfluence}};
  for (auto& p : nonNegative)
    if (!(p.value >= 0) || !std::isfinite(p.value)) return std::string(p.name) + ": expected a number of 0 or more";
  // Negative and non-finite angles were turned away above, so what passes here lies from 0 up to,
  // but not including, 80.
  if (c.maxSteerAngle >= 80) return std::string("maxSteerAngle: expected less than 80 degrees");
  for (int i = 0; i < c.wheels.size(); ++i) {
    const SceneObject* w = c.wheels.items()[size_t(i)].get();
    // This must come before the ancestry check, which dereferences the wheel.
    if (!w) return "wheels/" + std::to_string(i) + ": expected a wheel object";
    // The ancestry check needs the vehicle's own object, so it is left out while the controller is
    // not attached to one.
    if (c.attached() && !below(*w, c.object()))
      return "wheels/" + std::to_string(i) + ": '" + w->path() + "' is not below the vehicle's object";
  }
  // Either list is enough. VehicleRig uses the wheel objects first and turns to wheelPositions
  // only when no wheel object resolves.
  if (c.wheels.empty() && c.wheelPositions.empty()) return std::string("wheels: expected wheel objects or wheelPositions");
  for (int i = 0; i < c.wheelPositions.size(); ++i)
    if (!isFinite(c.wheelPositions.items()[size_t(i)])) return "wheelPositions/" + std::to_string(i) + ": expected finite numbers";
  return std::nullopt;
}

// Registers T, which must be VehicleController or a class derived from it, with the full set of
// tuning fields, and returns the builder so that the caller can add to it.
template <class T>
KindBuilder<T> addController(Registry& r, std::string name) {
  KindBuilder<T> k = r.add<T>(std::move(name));
  // The members belong to the base class, so `&VehicleController::drag` has the base's type even
  // when T is JeepController. The cast from base member to derived member gives the builder a
  // pointer typed on T.
  auto field = [&k]<class V>(const char* n, V VehicleController::*m) { k.field(n, static_cast<V T::*>(m)); };
  field("engineForce", &VehicleController::engineForce);
  field("brakeForce", &VehicleController::brakeForce);
  field("handbrakeForce", &VehicleController::handbrakeForce);
  field("rollingResistance", &VehicleController::rollingResistance);
  field("drag", &VehicleController::drag);
  field("topSpeed", &VehicleController::topSpeed);
  field("reverseTopSpeed", &VehicleController::reverseTopSpeed);
  field("maxSteerAngle", &VehicleController::maxSteerAngle);
  field("steerSpeed", &VehicleController::steerSpeed);
  field("wheelRadius", &VehicleController::wheelRadius);
  field("suspensionRestLength", &VehicleController::suspensionRestLength);
  field("suspensionTravel", &VehicleController::suspensionTravel);
  field("suspensionStiffness", &VehicleController::suspensionStiffness);
  field("suspensionDamping", &VehicleController::suspensionDamping);
  field("suspensionCompression", &VehicleController::suspensionCompression);
  field("frictionSlip", &VehicleController::frictionSlip);
  field("rollInfluence", &VehicleController::rollInfluence);
  field("driveFront", &VehicleController::driveFront);
  field("driveRear", &VehicleController::driveRear);
  field("wheels", &VehicleController::wheels);
  field("wheelPositions", &VehicleController::wheelPositions);
  field("playerControlled", &VehicleController::playerControlled);
  // These values are computed by calling the controller when they are read, so they have getters
  // here instead of member pointers like the fields above.
  k.property("speed", [](const T& c) { return c.speedKmh(); })
      .property("throttle", [](const T& c) { return c.throttleInEffect(); })
      .property("brake", [](const T& c) { return c.brakeInEffect(); })
      .property("steer", [](const T& c) { return c.steerInEffect(); })
      .property("held", [](const T& c) { return c.held(); })
      .property("wheelsOnGround", [](const T& c) { return c.wheelsOnGround(); })
      .property("source", [](const T& c) { return sourceName(c.source()); })
      .property("surface", [](const T& c) { return c.surface(); })
      .validate([](const T& c) { return checkController(c); });
  return k;
}

// Stops at the first problem, like checkController, and uses the same negated comparisons so that
// NaN is refused.
std::optional<std::string> checkAutopilot(const Autopilot& a) {
  if (!(a.cruiseSpeed > 0)) return std::string("cruiseSpeed: expected a speed above 0");
  if (!(a.reachRadius > 0)) return std::string("reachRadius: expected a distance above 0");
  if (!(a.deceleration > 0)) return std::string("deceleration: expected a number above 0");
  if (!(a.stopSpeed >= 0) || !(a.cornerSpeed >= 0) || !(a.lookahead >= 0))
    return std::string("stopSpeed, cornerSpeed and lookahead: expected numbers of 0 or more");
  int n = a.waypointCount();
  for (int i = 0; i < a.stops.size(); ++i) {
    int s = a.stops.items()[size_t(i)];
    // Stop indices count from 0: with n = 5, stops 0 to 4 pass and stop 5 is reported. Without a
    // path there is nothing to measure them against, so the range test is skipped.
    if (a.path && (s < 0 || s >= n))
      return "stops/" + std::to_string(i) + ": waypoint " + std::to_string(s) + " is not on the path, which has " +
             std::to_string(n);
  }
  return std::nullopt;
}

}  // namespace

// Ties the names used in content to the C++ types, their fields and their checks. The strings are
// the keys that content and playtests use, so renaming a member need not change them, while
// changing a string does affect that content.
void registerVehicleParts(Registry& r) {
  r.add<AutopilotRoute>("AutopilotRoute")
      .field("stops", &AutopilotRoute::stops)
      .field("cruiseSpeed", &AutopilotRoute::cruiseSpeed, rules::notBelow(0))
      .rule([](const AutopilotRoute& route, RuleReport& out) {
        // The route holds only waypoint numbers, so the path they refer to has to be looked up on
        // the same object.
        const auto* way = route.object().tryPart<WaypointPath>();
        if (!way) {
          out.fail("its object must carry the WaypointPath it names the stops of");
          // Without a path there is no count to compare with, and the loop below would dereference
          // null.
          return;
        }
        // Unlike checkAutopilot, this reports every bad entry instead of stopping at the first. On
        // a path of 4 waypoints, stops 0, 4 and -1 give two failures, for entries 1 and 2.
        for (int i = 0; i < route.stops.size(); ++i)
          if (route.stops[i] < 0 || route.stops[i] >= way->count())
            out.fail("stops: entry " + std::to_string(i) + " names waypoint " + std::to_string(route.stops[i]) +
                     ", the path has " + std::to_string(way->count()));
      });
  addController<VehicleController>(r, "VehicleController");
  // The template lists the shared fields again for the jeep, and the base name records its kinship
  // with VehicleController.
  addController<JeepController>(r, "JeepController").base("VehicleController");
  r.add<Autopilot>("Autopilot")
      .field("path", &Autopilot::path)
      .field("stops", &Autopilot::stops)
      .field("cruiseSpeed", &Autopilot::cruiseSpeed)
      .field("cornerSpeed", &Autopilot::cornerSpeed)
      .field("stopSpeed", &Autopilot::stopSpeed)
      .field("deceleration", &Autopilot::deceleration)
      .field("reachRadius", &Autopilot::reachRadius)
      .field("lookahead", &Autopilot::lookahead)
      .field("loop", &Autopilot::loop)
      .field("followActiveRoute", &Autopilot::followActiveRoute)
      .handler("Restart", &Autopilot::restart)
      .property("state", [](const Autopilot& a) { return a.stateText(); })
      .property("nextWaypoint", [](const Autopilot& a) { return a.nextWaypoint(); })
      .property("slowingForStop", [](const Autopilot& a) { return a.slowingForStop(); })
      .validate([](const Autopilot& a) { return checkAutopilot(a); });
}

}  // namespace terminus
