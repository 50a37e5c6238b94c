// Registration of the kits' parts: paths and movers, animation, cameras.
#include <cmath>
#include <string>

#include "engine/kits/camera_kit.h"
#include "platform/registry.h"
#include "platform/anim_controller.h"
#include "platform/camera.h"
#include "platform/chase_camera.h"
#include "platform/particle_emitter.h"
#include "platform/path_mover.h"
#include "platform/renderer.h"
#include "platform/vehicle_lamps.h"
#include "platform/waypoint_path.h"

namespace terminus {

namespace {

using Check = std::optional<std::string>;

// Refuses NaN and infinity as well as values below min; nullopt means the value passes. The bound
// is printed through int, so pass a whole number or the message loses its fraction: distance -1
// with min 0 gives "distance: expected a number of 0 or more, got -1.000000".
Check atLeast(const char* field, float v, float min) {
  if (std::isfinite(v) && v >= min) return std::nullopt;
  return std::string(field) + ": expected a number of " + std::to_string(int(min)) + " or more, got " + std::to_string(v);
}

Check finite(const char* field, float v) {
  if (std::isfinite(v)) return std::nullopt;
  return std::string(field) + ": expected a finite number, got " + std::to_string(v);
}

// Stops at the first bad point and names its index, counted from 0. A path without points passes.
Check checkPath(const WaypointPath& p) {
  for (int i = 0; i < p.points.size(); ++i)
    if (!isFinite(p.points[i])) return "points[" + std::to_string(i) + "]: expected three finite numbers";
  return std::nullopt;
}

Check checkController(const AnimController& a) {
  std::string error;
  // Only success or failure of the parse counts here; its error text becomes the message as it
  // stands.
  if (!a.parsedRules(&error)) return error;
  return std::nullopt;
}

// Names of the parameters that are true, in name order: "DoorOpen,Walk".
std::string trueParameters(const AnimController& a) {
  std::string out;
  for (const auto& [name, on] : a.parameters())
    if (on) out += (out.empty() ? "" : ",") + name;
  return out;
}

// Each test is the negation of what must hold, because a comparison with NaN is false and so ends
// in a refusal.
Check checkCamera(const Camera& c) {
  if (!(c.fieldOfView > 0 && c.fieldOfView < 180))
    return "fieldOfView: expected degrees above 0 and below 180, got " + std::to_string(c.fieldOfView);
  // Infinity is above 0, so isfinite is needed here; the field of view has an upper limit that
  // already shuts it out.
  if (!(c.nearClip > 0) || !std::isfinite(c.nearClip)) return "nearClip: expected metres above 0";
  // nearClip has passed its own test by now, so it can serve as the bound; equal distances are
  // refused, such as 0.3 and 0.3.
  if (!(c.farClip > c.nearClip) || !std::isfinite(c.farClip)) return "farClip: expected metres beyond nearClip";
  return std::nullopt;
}

// The first failing rule gives the message, in the order below. target and targetTag are not
// checked, so a camera without a target still passes.
Check checkChase(const ChaseCamera& c) {
  if (auto e = atLeast("distance", c.distance, 0)) return e;
  if (auto e = finite("height", c.height)) return e;
  if (auto e = finite("lookHeight", c.lookHeight)) return e;
  if (auto e = atLeast("headingDamping", c.headingDamping, 0)) return e;
  if (auto e = atLeast("heightDamping", c.heightDamping, 0)) return e;
  if (!(c.maxPitch >= 0 && c.maxPitch <= 89)) return "maxPitch: expected degrees from 0 to 89, got " + std::to_string(c.maxPitch);
  return atLeast("returnDamping", c.returnDamping, 0);
}

// Gives an empty string for null, so pathName can be read on a mover without a path.
std::string objectName(const Part* p) { return p ? p->object().name() : std::string(); }

}  // namespace

// Fields are bound by member pointer, while properties are computed by functions that take the
// part as const. Some lower limits sit beside their field as notBelow; conditions that need
// finiteness, several fields or parsing go in the check functions passed to validate.
void registerKitParts(Registry& r) {
  r.add<WaypointPath>("WaypointPath")
      .field("points", &WaypointPath::points)
      .property("count", [](const WaypointPath& p) { return p.count(); })
      .property("length", [](const WaypointPath& p) { return p.length(); })
      .validate(checkPath);

  r.add<PathMover>("PathMover")
      .field("path", &PathMover::path)
      .field("speed", &PathMover::speed, rules::notBelow(0))
      .field("reverse", &PathMover::reverse)
      .choice("approach", &PathMover::approach,
              {{"join", MoverApproach::Join}, {"walk", MoverApproach::Walk}, {"place", MoverApproach::Place}})
      .choice("atEnd", &PathMover::atEnd, {{"stop", MoverEnd::Stop}, {"loop", MoverEnd::Loop}})
      .field("faceTravel", &PathMover::faceTravel)
      .field("autoStart", &PathMover::autoStart)
      .property("pathName", [](const PathMover& m) { return objectName(m.path.get()); })
      .property("running", [](const PathMover& m) { return m.running(); })
      .property("approaching", [](const PathMover& m) { return m.approaching(); })
      .property("finished", [](const PathMover& m) { return m.finished(); })
      .property("distance", [](const PathMover& m) { return m.distanceAlong(); })
      .property("waypoint", [](const PathMover& m) { return m.waypointIndex(); });

  r.add<AnimController>("AnimController")
      .field("rules", &AnimController::rules)
      .property("params", trueParameters)
      .property("rule", [](const AnimController& a) { return a.chosenRule(); })
      .property("settled", [](const AnimController& a) { return a.settled(); })
      .validate(checkController);

  r.add<VehicleLamps>("VehicleLamps")
      .field("brakeLights", &VehicleLamps::brakeLights)
      .field("reverseLights", &VehicleLamps::reverseLights)
      .field("leftIndicators", &VehicleLamps::leftIndicators)
      .field("rightIndicators", &VehicleLamps::rightIndicators)
      .field("blinkRate", &VehicleLamps::blinkRate, rules::notBelow(0))
      .field("signalSteer", &VehicleLamps::signalSteer, rules::notBelow(0))
      .field("signalAhead", &VehicleLamps::signalAhead, rules::notBelow(0))
      .field("signalTurn", &VehicleLamps::signalTurn, rules::notBelow(0))
      .property("braking", [](const VehicleLamps& l) { return l.braking(); })
      .property("reversing", [](const VehicleLamps& l) { return l.reversing(); })
      .property("signalling", [](const VehicleLamps& l) { return l.signalling(); });

  // ParticleKit multiplies rate by the frame time into particles owed, and a negative rate would
  // run that debt below zero. lift is its upward velocity and has no lower limit here, so a
  // negative one sends particles down.
  r.add<ParticleEmitter>("ParticleEmitter")
      .choice("look", &ParticleEmitter::look,
              {{"dust", ParticleKind::Dust}, {"mud", ParticleKind::Mud}, {"splash", ParticleKind::Splash},
               {"smoke", ParticleKind::Smoke}, {"confetti", ParticleKind::Confetti}})
      .field("rate", &ParticleEmitter::rate, rules::notBelow(0))
      .field("spread", &ParticleEmitter::spread, rules::notBelow(0))
      .field("lift", &ParticleEmitter::lift);

  // The null test comes first because activeCameraIn is given the dereferenced scene; for an
  // object outside a scene, rendering is simply false.
  r.add<Camera>("Camera")
      .field("priority", &Camera::priority)
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .property("rendering",
                [](const Camera& c) { return c.object().scene() && CameraKit::activeCameraIn(*c.object().scene()) == &c; })
      .validate(checkCamera);

  // reach is read from the camera's state, not from a registered field; the numeric fields get
  // their limits from checkChase.
  r.add<ChaseCamera>("ChaseCamera")
      .field("target", &ChaseCamera::target)
      .field("targetTag", &ChaseCamera::targetTag)
      .field("distance", &ChaseCamera::distance)
      .field("height", &ChaseCamera::height)
      .field("lookHeight", &ChaseCamera::lookHeight)
      .field("headingDamping", &ChaseCamera::headingDamping)
      .field("heightDamping", &ChaseCamera::heightDamping)
      .field("maxPitch", &ChaseCamera::maxPitch)
      .field("returnDamping", &ChaseCamera::returnDamping)
      .property("reach", [](const ChaseCamera& c) { return double(c.state.reach); })
      .validate(checkChase);
}

}  // namespace terminus
