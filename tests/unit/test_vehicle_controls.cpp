// The controller's inputs and state: pedals, reverse, handbrake, steering, holding,
// teleports, wheel visuals, the player's keys and what playtests read.
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/vehicle_input.h"
#include "test_vehicle_support.h"

namespace terminus::test {
namespace {

// Starts a vehicle on long flat ground and lets it settle for half a second, so the tests begin
// from rest and not from a drop onto the springs. Starting at z = -800 leaves most of the 2000 m
// ahead for driving along +Z.
struct OnFlat : VehicleScene {
  VehicleController* bus = nullptr;
  explicit OnFlat(bool wheelObjects = false, VehiclePreset preset = VehiclePreset::Bus) {
    ground({}, {200, 2, 2000});
    bus = &vehicle(preset, {0, 0, -800}, {}, wheelObjects);
    start();
    seconds(0.5);
  }
  SceneObject& car() { return bus->object(); }
  RigidBody& body() { return car().part<RigidBody>(); }
  // Replaces the whole input and leaves the throttle fully pressed on return, so a test that wants
  // to coast, brake or reverse must change the input itself.
  void driveTo(float kmh) {
    bus->input = {};
    bus->input.throttle = 1;
    runUntil([&] { return bus->speedKmh() >= kmh; }, 30);
    ASSERT_GE(bus->speedKmh(), kmh);
  }
};

// Degrees in (-180, 180].
float wrapDeg(float d) {
  while (d > 180) d -= 360;
  while (d <= -180) d += 360;
  // The lower end is excluded and the upper included: 270 becomes -90 and -180 becomes 180.
  return d;
}

TEST(VehicleInputKeys, KeysMapToPedalsSteerAndHandbrake) {
  struct Case {
    std::vector<Key> held;
    VehicleInput expected;
  };
  const Case cases[] = {
      {{}, {0, 0, 0, false}},
      {{Key::Up}, {1, 0, 0, false}},
      {{Key::W}, {1, 0, 0, false}},
      {{Key::Down}, {-1, 0, 0, false}},
      {{Key::S}, {-1, 0, 0, false}},
      {{Key::Left}, {0, 0, -1, false}},
      {{Key::D}, {0, 0, 1, false}},
      {{Key::A, Key::D}, {0, 0, 0, false}},  // both ways cancel
      {{Key::Up, Key::Right, Key::Space}, {1, 0, 1, true}},
  };
  for (const Case& c : cases) {
    Input keys;
    for (Key k : c.held) keys.press(k);
    keys.beginFrame();  // still held in the next frame
    EXPECT_EQ(keyboardVehicleInput(keys), c.expected) << "keys held: " << c.held.size();
  }
}

TEST(VehicleInputKeys, CodeInputIsClampedAndNaNIsIgnored) {
  // Throttle 5 is cut to 1. Brake -2 becomes 0, since the brake has no negative side, and a NaN
  // steer becomes 0 instead of spreading into the physics.
  VehicleInput in = clampedVehicleInput({5, -2, std::nanf(""), false});
  EXPECT_EQ(in, (VehicleInput{1, 0, 0, false}));
}

TEST(VehicleControls, PlayerKeysDriveAPlayerControlledVehicle) {
  OnFlat s;
  s.bus->playerControlled = true;
  s.bus->input.throttle = -1;  // code input is ignored while the player drives
  s.engine().input().press(Key::W);
  s.seconds(2);
  EXPECT_GT(s.bus->speedKmh(), 5);
  EXPECT_EQ(s.bus->source(), VehicleInputSource::Player);
  s.engine().input().release(Key::W);
  s.engine().input().press(Key::Space);
  s.seconds(1);
  // W is released and the handbrake pulled, while the code input still asks for -1. A throttle of
  // exactly 0 shows that neither source gets through.
  EXPECT_EQ(s.bus->throttleInEffect(), 0);
}

// The same pedal has two meanings, chosen by the direction of travel: at 30 km/h forward it acts
// as a full brake with no drive, and once the bus rolls backward it becomes reverse throttle.
TEST(VehicleControls, ReversePedalBrakesFirstThenReversesUpToItsTopSpeed) {
  OnFlat s;
  s.driveTo(30);
  s.bus->input = {};
  s.bus->input.throttle = -1;
  s.frames(2);
  EXPECT_EQ(s.bus->throttleInEffect(), 0) << "rolling forward, the reverse pedal brakes";
  EXPECT_EQ(s.bus->brakeInEffect(), 1);
  s.runUntil([&] { return s.bus->speedKmh() < -1; }, 20);
  EXPECT_EQ(s.bus->throttleInEffect(), -1);
  s.seconds(20);
  // After 20 s the speed must lie between 80 percent of the reverse limit and 0.5 km/h beyond it.
  // With a limit of 10 that would be -10.5 to -8 km/h.
  EXPECT_LT(s.bus->speedKmh(), -0.8f * s.bus->reverseTopSpeed);
  EXPECT_GT(s.bus->speedKmh(), -s.bus->reverseTopSpeed - 0.5f);
}

TEST(VehicleControls, HandbrakeCutsTheEngineAndStopsTheVehicle) {
  OnFlat s;
  s.driveTo(40);
  s.bus->input.handbrake = true;  // throttle still pressed
  double t = s.runUntil([&] { return s.bus->speedKmh() < 0.5f; }, 20);
  EXPECT_LT(t, 10);
  EXPECT_EQ(s.bus->throttleInEffect(), 0);
}

TEST(VehicleControls, SteeringRightTurnsRightAndTheWheelsTurnAtSteerSpeed) {
  OnFlat s;
  s.driveTo(20);
  s.bus->input.steer = 1;
  s.frames(6);  // 0.1 s: five physics steps of turning at steerSpeed
  // The wheels turn toward the wanted angle at a limited rate instead of jumping there. At a
  // steerSpeed of 100 degrees per second, 0.1 s would give 10 degrees.
  EXPECT_NEAR(s.bus->steerAngle(), s.bus->steerSpeed * 0.1f, 0.5f);
  s.seconds(2);
  EXPECT_NEAR(s.bus->steerInEffect(), 1, 1e-4);
  // Without wrapping, a slight left turn could read as 350 degrees and pass the check below;
  // wrapped, it is -10 and fails.
  float yaw = wrapDeg(s.car().eulerAngles().y);
  EXPECT_GT(yaw, 20) << "the heading turned toward +X";
  EXPECT_GT(s.car().position().x, 1);
}

TEST(VehicleControls, HeldVehicleIgnoresInputAndDrivesOnFromWhereItStandsWhenReleased) {
  OnFlat s;
  s.driveTo(30);
  s.body().setKinematic(true);
  // Full throttle and full steering are applied during the hold, so standing still proves that the
  // input is ignored and not merely absent.
  s.bus->input = {};
  s.bus->input.throttle = 1;
  s.bus->input.steer = 1;
  s.frames(2);
  Vec3 heldAt = s.car().position();
  s.seconds(3);
  EXPECT_LT(distance(s.car().position(), heldAt), 0.01f);
  EXPECT_TRUE(s.bus->held());
  EXPECT_EQ(s.bus->speedKmh(), 0);
  EXPECT_EQ(s.bus->throttleInEffect(), 0);

  s.body().setKinematic(false);
  double t = s.runUntil([&] { return s.bus->speedKmh() > 2; }, 3);
  EXPECT_LT(t, 1.0);
  EXPECT_FALSE(s.bus->held());
  // At the old 30 km/h, about 8.3 m/s, a vehicle that kept its earlier velocity could cover
  // several metres before this check.
  EXPECT_LT(distance(s.car().position(), heldAt), 1.0f) << "it starts where it stood, not where it was going";
}

TEST(VehicleControls, TeleportResetsVelocityAndWheels) {
  OnFlat s(true);
  s.driveTo(40);
  s.bus->input = {};
  // A second of full steering turns the wheels first, otherwise the later check for a straight
  // steering angle would prove nothing.
  s.bus->input.steer = 1;
  s.seconds(1);
  Vec3 to{30, 0, 100};
  float lowest = 0;
  // Finds the lowest tyre point relative to the vehicle's origin. A hub at y = -1 with radius 0.5
  // gives -1.5, so raising the origin by 1.5 puts the tyres on the ground at y = 0.
  for (Vec3 w : s.bus->wheelPositions) lowest = std::min(lowest, w.y - s.bus->wheelRadius);
  // The input is cleared before the teleport; a steer still held at 1 would start turning the
  // wheels again within the two frames.
  s.bus->input = {};
  s.car().setPose(to + Vec3{0, -lowest, 0}, Quat::axisAngle(Vec3::up(), 90));
  s.frames(2);
  EXPECT_LT(std::fabs(s.bus->speedKmh()), 0.5f);
  EXPECT_LT(std::fabs(s.bus->steerAngle()), 1e-3) << "the steering starts straight again";
  EXPECT_LT(distance(s.car().position(), to + Vec3{0, -lowest, 0}), 0.2f);
  s.seconds(2);
  EXPECT_LT(std::fabs(s.bus->speedKmh()), 0.5f) << "nothing of the old speed survives";
  EXPECT_LT(distance(s.car().position(), to + Vec3{0, -lowest, 0}), 0.3f);
}

TEST(VehicleControls, WheelObjectsSpinWithSpeedAndTheFrontOnesSteer) {
  OnFlat s(true);
  SceneObject& front = *s.car().findChild("FrontLeft");
  SceneObject& rear = *s.car().findChild("RearRight");
  Vec3 rearRest = rear.localPosition();
  s.driveTo(30);
  // The throttle is released so that the speed read below stays nearly constant over the measured
  // 0.1 s.
  s.bus->input.throttle = 0;
  // Spin of the rear wheel about its axle (it does not steer): its local rotation is a
  // turn about +X, forward rolling positive.
  auto spin = [&] { Quat q = rear.localRotation(); return 2 * std::atan2(q.x, q.w) * kRadToDeg; };
  float before = spin();
  float speed = s.bus->speedKmh();
  s.frames(6);  // five physics steps, 0.1 s
  // The half-angle formula can return values up to a full turn either way, so the difference may
  // be off by 360 degrees. Wrapping corrects that as long as the wheel turns less than half a turn
  // between the samples.
  float turned = wrapDeg(spin() - before);
  // Distance rolled divided by radius gives the angle. At 30 km/h the wheel covers 0.83 m in 0.1
  // s, which for a 0.5 m radius is 1.67 rad, or about 95 degrees.
  float expected = (speed / 3.6f) * 0.1f / s.bus->wheelRadius * kRadToDeg;
  EXPECT_NEAR(turned, expected, 0.1f * expected);
  EXPECT_LT(distance(rear.localPosition(), rearRest), 0.2f) << "the hub stays near its rest on the springs";

  s.bus->input.steer = -1;
  s.seconds(1);
  Vec3 heading = front.localRotation() * Vec3::forward();
  EXPECT_NEAR(std::atan2(heading.x, heading.z) * kRadToDeg, -s.bus->maxSteerAngle, 1.0f);
  // A spin about the X axle cannot give the forward vector an x part, so any x found here would be
  // steering.
  Vec3 rearHeading = rear.localRotation() * Vec3::forward();
  EXPECT_NEAR(rearHeading.x, 0, 1e-4) << "rear wheels never steer";
}

TEST(VehicleControls, PlaytestsReadSpeedThrottleSteerAndSource) {
  OnFlat s;
  s.driveTo(20);
  const KindInfo* kind = s.host.registry().find("VehicleController");
  ASSERT_NE(kind, nullptr);
  // Reads by property name as a playtest does; std::get on the results below also pins each
  // property's type.
  auto read = [&](const char* name) { return kind->property(name)->get(*s.bus); };
  EXPECT_NEAR(std::get<double>(read("speed")), s.bus->speedKmh(), 1e-6);
  EXPECT_EQ(std::get<double>(read("throttle")), 1);
  EXPECT_EQ(std::get<double>(read("steer")), 0);
  EXPECT_EQ(std::get<std::string>(read("source")), "code");
  EXPECT_EQ(std::get<bool>(read("held")), false);
  // JeepController must name VehicleController as its base kind and still offer topSpeed, a field
  // the vehicle tuning relies on, under its own kind.
  const KindInfo* jeep = s.host.registry().find("JeepController");
  ASSERT_NE(jeep, nullptr);
  EXPECT_EQ(jeep->baseKinds, std::vector<std::string>{"VehicleController"});
  EXPECT_NE(jeep->field("topSpeed"), nullptr);
}

TEST(VehicleControls, LoaderCheckNamesTheBadField) {
  Host host;
  const KindInfo* kind = host.registry().find("VehicleController");
  ASSERT_NE(kind, nullptr);
  struct Case {
    std::function<void(VehicleController&)> edit;
    const char* names;
  };
  // Each edit is applied to a fresh default part, so a single field is wrong at a time. With no
  // wheel positions the message must start with "wheels", which "wheelPositions" would not match;
  // a bad entry in the list is named by its index.
  const Case cases[] = {
      {[](VehicleController& c) { c.wheelRadius = 0; }, "wheelRadius"},
      {[](VehicleController& c) { c.brakeForce = -1; }, "brakeForce"},
      {[](VehicleController& c) { c.topSpeed = std::nanf(""); }, "topSpeed"},
      {[](VehicleController& c) { c.wheelPositions.clear(); }, "wheels"},
      {[](VehicleController& c) { c.wheels.push_back(ObjectRef{}); }, "wheels/0"},
  };
  for (const Case& c : cases) {
    VehicleController part;
    c.edit(part);
    auto problem = kind->validate(part);
    ASSERT_TRUE(problem.has_value()) << c.names;
    EXPECT_EQ(problem->rfind(c.names, 0), 0u) << *problem;
  }
  // The unedited part must pass, or the failures above could come from the defaults and not from
  // the edits.
  VehicleController good;
  EXPECT_FALSE(kind->validate(good).has_value());
}

TEST(VehicleControls, NonsenseTuningSetAtRunTimeIsAFaultAndNeverReachesTheBody) {
  OnFlat s;
  s.driveTo(20);
  uint64_t faults = s.engine().faults().count();
  s.bus->engineForce = std::nanf("");
  s.bus->input.steer = 1;
  s.seconds(1);
  // The bad value stays in place for a whole second of physics steps, yet just one fault may be
  // added.
  EXPECT_EQ(s.engine().faults().count(), faults + 1);
  EXPECT_TRUE(isFinite(s.car().position()));
  EXPECT_TRUE(isFinite(s.body().velocity()));
  // Steer was set to 1, but with the tuning refused the steering does not move either.
  EXPECT_EQ(s.bus->steerAngle(), 0);
  EXPECT_LT(s.bus->speedKmh(), 20) << "no more drive: it only rolls";
}

TEST(VehicleControls, VehicleWithoutWheelsIsAContentFaultAndStaysInert) {
  VehicleScene s;
  s.ground({}, {50, 2, 50});
  VehicleController& c = s.vehicle(VehiclePreset::Bus);
  // The positions are cleared after the vehicle is built and before start(), so the controller
  // first runs without wheels. The pressed throttle shows that it stays still despite being asked
  // to drive.
  c.wheelPositions.clear();
  c.input.throttle = 1;
  uint64_t faults = s.engine().faults().count();
  s.start();
  s.seconds(2);
  EXPECT_EQ(s.engine().faults().count(), faults + 1);
  EXPECT_EQ(c.speedKmh(), 0);
}

}  // namespace
}  // namespace terminus::test
