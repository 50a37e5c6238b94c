// Trigger volumes: which events come, in which step, to whom, and in what order.
#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "test_physics_support.h"

using namespace terminus;
using namespace terminus::test;

namespace {

/// "label kind other@step" lines for one pass of `other` through a volume.
std::vector<std::string> visit(const std::string& label, const std::string& other, int enter, int exit) {
  std::vector<std::string> out{label + " enter " + other + "@" + std::to_string(enter)};
  for (int s = enter + 1; s < exit; ++s) out.push_back(label + " stay " + other + "@" + std::to_string(s));
  out.push_back(label + " exit " + other + "@" + std::to_string(exit));
  return out;
}

/// Steps counted from the scene's first step (the engine counts since the program began).
struct TriggerTest : PhysicsFixture {
  uint64_t base = 0;
  void start() {
    PhysicsFixture::start();
    base = engine().physicsSteps();
  }
  std::string at(int step) const { return "@" + std::to_string(base + uint64_t(step)); }
  std::vector<std::string> visitOf(const std::string& label, const std::string& other, int enter, int exit) const {
    return visit(label, other, int(base) + enter, int(base) + exit);
  }
};

// A box pushed 0.25 m along x after every step, from x = -3 through a 2 m volume at the
// origin: it overlaps at x = -1.25 .. 1.25 (steps 8 to 18; at +-1.5 the faces only touch).
enum class Mover { KinematicBody, BodilessCollider, DynamicBody };
struct DriveCase {
  const char* name;
  Mover mover;
};

class DriveThrough : public TriggerTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveThrough, EnterThenOneStayPerStepThenExitOnBothSides) {
  SceneObject& gate = object("Gate");
  auto& vol = volume(gate);
  recorder(gate, "gate");
  SceneObject& car = object("Car", {-3, 0, 0});
  box(car, {1, 1, 1}, Layer::Vehicle);
  if (GetParam().mover != Mover::BodilessCollider) body(car, GetParam().mover == Mover::KinematicBody);
  recorder(car, "car").onFrameAction = [&car] { car.setPosition(car.position() + Vec3{0.25f, 0, 0}); };
  start();

  steps(10);
  EXPECT_EQ(vol.overlapCount(), 1);
  EXPECT_EQ(vol.overlappingNames(), "Car");
  steps(14);
  EXPECT_EQ(vol.overlapCount(), 0);

  std::vector<std::string> expected;
  auto g = visitOf("gate", "Car", 8, 19), c = visitOf("car", "Gate", 8, 19);
  for (size_t i = 0; i < g.size(); ++i) expected.insert(expected.end(), {g[i], c[i]});
  EXPECT_EQ(events, expected);
}

INSTANTIATE_TEST_SUITE_P(Movers, DriveThrough,
                         ::testing::Values(DriveCase{"KinematicBody", Mover::KinematicBody},
                                           DriveCase{"BodilessCollider", Mover::BodilessCollider},
                                           DriveCase{"DynamicBodyTeleported", Mover::DynamicBody}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, ADynamicBodyDrivenByVelocityPassesOnce) {
  ground();
  SceneObject& gate = object("Gate", {0, 1, 0});
  volume(gate, {2, 2, 2});
  recorder(gate, "gate");
  SceneObject& car = object("Car", {-4, 0.5f, 0});
  box(car, {1, 1, 1}, Layer::Vehicle);
  auto& rb = body(car);
  recorder(car, "car").onFrameAction = [&rb] { rb.setVelocity({8, rb.velocity().y, 0}); };
  start();
  steps(100);

  auto gateEvents = eventsOf("gate");
  ASSERT_GE(gateEvents.size(), 3u);
  int enter = std::stoi(gateEvents.front().substr(gateEvents.front().find('@') + 1)) - int(base);
  int exit = std::stoi(gateEvents.back().substr(gateEvents.back().find('@') + 1)) - int(base);
  EXPECT_EQ(gateEvents, visitOf("gate", "Car", enter, exit));
  EXPECT_EQ(eventsOf("car"), visitOf("car", "Gate", enter, exit));
  EXPECT_GT(car.position().x, 4);
}

// A car standing in a gate; then one side goes. The pair ends at the next step and the
// exit reaches only the side that is still there; bringing it back enters again.
struct GoneCase {
  const char* name;
  std::function<void(SceneObject& gate, TriggerVolume& vol, SceneObject& car, BoxCollider& col, bool on)> set;
  std::vector<std::string> exits;  // with "@N" appended by the test
};

class SideGoes : public TriggerTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(SideGoes, ExitReachesTheRemainingSideAtTheNextStep) {
  SceneObject& gate = object("Gate");
  auto& vol = volume(gate);
  recorder(gate, "gate");
  SceneObject& car = object("Car");
  auto& col = box(car);
  body(car, true);
  recorder(car, "car");
  start();
  steps(3);
  events.clear();

  GetParam().set(gate, vol, car, col, false);
  steps(3);
  std::vector<std::string> expected;
  for (auto& e : GetParam().exits) expected.push_back(e + at(4));
  EXPECT_EQ(events, expected);
  EXPECT_EQ(vol.overlapCount(), 0);

  events.clear();
  GetParam().set(gate, vol, car, col, true);
  steps(1);
  EXPECT_EQ(events, (std::vector<std::string>{"gate enter Car" + at(7), "car enter Gate" + at(7)}));
}

INSTANTIATE_TEST_SUITE_P(
    Sides, SideGoes,
    ::testing::Values(
        GoneCase{"HideCollider", [](auto&, auto&, SceneObject& car, auto&, bool on) { car.setActive(on); },
                 {"gate exit Car"}},
        GoneCase{"DisableCollider", [](auto&, auto&, auto&, BoxCollider& c, bool on) { c.setEnabled(on); },
                 {"gate exit Car"}},
        GoneCase{"HideVolume", [](SceneObject& gate, auto&, auto&, auto&, bool on) { gate.setActive(on); },
                 {"car exit Gate"}},
        GoneCase{"DisableVolume", [](auto&, TriggerVolume& v, auto&, auto&, bool on) { v.setEnabled(on); },
                 {"car exit Gate"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, ACoinHiddenByTheFirstOfTwoCollidersIsCollectedOnce) {
  SceneObject& coin = object("Coin");
  volume(coin, {1, 1, 1});
  recorder(coin, "coin").onEnter = [&coin](TriggerRecorder&, Collider&) { coin.setActive(false); };
  SceneObject& bus = object("Bus", {-10, 0, 0});
  box(bus).centre = {-0.3f, 0, 0};
  box(bus).centre = {0.3f, 0, 0};
  body(bus, true);
  recorder(bus, "bus");
  start();
  steps(2);
  bus.setPosition({0, 0, 0});
  steps(3);
  // Both colliders enter in step 3; the second enter finds the coin gone. The exit of the
  // first pair reaches the bus; the second pair, which never began for anyone, sends none.
  EXPECT_EQ(events, (std::vector<std::string>{"coin enter Bus" + at(3), "bus enter Coin" + at(3), "bus exit Coin" + at(4)}));
}

TEST_F(TriggerTest, EventsReachTheColliderTheBodyCarrierAndNeverTheBodysOwnVolumes) {
  SceneObject& bus = object("Bus");
  box(bus, {2, 2, 4}, Layer::Vehicle);
  body(bus, true);
  recorder(bus, "bus");
  SceneObject& seat = object("Seat", {0, 0, 1}, &bus);  // inside the bus's own box
  volume(seat, {1, 1, 1});
  recorder(seat, "seat");
  SceneObject& door = object("Door", {1.5f, 0, 0}, &bus);
  box(door, {0.5f, 2, 1});
  recorder(door, "door");
  SceneObject& stop = object("Stop", {2.2f, 0, 0});  // touches the door only
  volume(stop, {1, 1, 1});
  recorder(stop, "stop");
  start();
  steps(1);
  EXPECT_EQ(events, (std::vector<std::string>{"stop enter Door" + at(1), "door enter Stop" + at(1), "bus enter Stop" + at(1)}));
}

TEST_F(TriggerTest, ExitsComeBeforeEntersAndEachByVolumeThenColliderInSceneOrder) {
  SceneObject& a = object("A", {0, 0, 0});
  volume(a);
  recorder(a, "a");
  SceneObject& b = object("B", {10, 0, 0});
  volume(b);
  recorder(b, "b");
  SceneObject& crate = object("Crate", {0, 0, 0});
  box(crate);
  body(crate);
  SceneObject& cargo = object("Cargo", {10, 0, 0});
  box(cargo);
  body(cargo, true);
  start();
  steps(1);
  events.clear();
  // Swap them over: each leaves one volume and enters the other in the same step.
  crate.setPosition({10, 0, 0});
  cargo.setPosition({0, 0, 0});
  steps(1);
  EXPECT_EQ(events, (std::vector<std::string>{"a exit Crate" + at(2), "b exit Cargo" + at(2), "a enter Cargo" + at(2),
                                               "b enter Crate" + at(2)}));
}

TEST_F(TriggerTest, AHeldBodyStaysInsideForTwentySecondsAndDoesNotEnterAgainOnRelease) {
  ground();
  SceneObject& sensor = object("Sensor", {0, 1, 0});
  volume(sensor, {4, 2, 6});
  recorder(sensor, "sensor");
  SceneObject& bus = object("Bus", {0, 0.5f, 0});
  box(bus, {1, 1, 1}, Layer::Vehicle);
  auto& rb = body(bus);
  start();
  steps(10);
  Vec3 held = bus.position();
  rb.setKinematic(true);
  steps(1000);
  EXPECT_EQ(bus.position(), held);
  rb.setKinematic(false);
  steps(50);

  auto sensorEvents = eventsOf("sensor");
  ASSERT_EQ(sensorEvents.size(), 1060u);
  EXPECT_EQ(sensorEvents.front(), "sensor enter Bus" + at(1));
  for (size_t i = 1; i < sensorEvents.size(); ++i) ASSERT_EQ(sensorEvents[i], "sensor stay Bus" + at(int(i) + 1));
}

TEST_F(TriggerTest, VolumesSeeEveryLayerAndNeverEachOther) {
  SceneObject& zone = object("Zone");
  volume(zone, {10, 10, 10});
  recorder(zone, "zone");
  const char* names[] = {"Ground", "Vehicle", "Traffic", "Passenger", "Prop"};
  for (int l = 0; l < 5; ++l) box(object(names[l], {float(l) - 2, 0, 0}), {0.5f, 0.5f, 0.5f}, Layer(l));
  volume(object("OtherVolume"));
  start();
  steps(1);
  EXPECT_EQ(events, (std::vector<std::string>{"zone enter Ground" + at(1), "zone enter Vehicle" + at(1),
                                               "zone enter Traffic" + at(1), "zone enter Passenger" + at(1),
                                               "zone enter Prop" + at(1)}));
}

TEST_F(TriggerTest, ASphereVolumeReportsOnlyWhatReachesInsideItsRadius) {
  SceneObject& ball = object("Ball");
  auto& v = volume(ball);
  v.shape = TriggerVolume::Shape::Sphere;
  v.radius = 1;
  recorder(ball, "ball");
  // The box's corner is 1.06 m from the centre, its face 0.9 m: a box test would say both.
  box(object("Corner", {1.25f, 1.25f, 0}), {1, 1, 1});
  box(object("Face", {0, 0, 1.4f}), {1, 1, 1});
  start();
  steps(1);
  EXPECT_EQ(events, (std::vector<std::string>{"ball enter Face" + at(1)}));
}

TEST_F(TriggerTest, TimeScaleZeroRunsNoStepAndReportsNothing) {
  SceneObject& gate = object("Gate");
  volume(gate);
  recorder(gate, "gate");
  SceneObject& crate = object("Crate", {0, 5, 0});
  box(crate);
  body(crate);
  start();
  steps(1);
  events.clear();
  uint64_t stepsBefore = engine().physicsSteps();
  Vec3 before = crate.position();
  engine().clock().setTimeScale(0);
  crate.setPosition({0, 0, 0});  // into the gate, but no step sees it
  for (int i = 0; i < 60; ++i) engine().frame(kFixedFrameSeconds);
  EXPECT_EQ(engine().physicsSteps(), stepsBefore);
  EXPECT_TRUE(events.empty());
  EXPECT_NE(crate.position(), before);
  engine().clock().setTimeScale(1);
  steps(1);
  EXPECT_EQ(events, (std::vector<std::string>{"gate enter Crate" + at(2)}));
}

TEST_F(TriggerTest, PairsRestartWithEachScene) {
  auto build = [this] {
    SceneObject& gate = object("Gate");
    volume(gate);
    recorder(gate, "gate");
    SceneObject& crate = object("Crate");
    box(crate);
    body(crate, true);
  };
  build();
  start();
  steps(2);
  events.clear();
  building = engine().newScene("again", 0);
  build();
  start();
  steps(1);
  // No exit from the old scene; the new one enters afresh.
  EXPECT_EQ(events, (std::vector<std::string>{"gate enter Crate" + at(1)}));
}

TEST_F(TriggerTest, CostFollowsThePairsNotTheVolumes) {
  // Volumes far from the only moving box must not be tested against it at all.
  for (int i = 0; i < 500; ++i) volume(object("Far" + std::to_string(i), {float(i % 25) * 4, 0, 100 + float(i / 25) * 4}));
  SceneObject& near = object("Near");
  volume(near);
  SceneObject& crate = object("Crate", {-5, 0, 0});
  box(crate);
  body(crate, true);
  recorder(crate, "crate").onFrameAction = [&crate] { crate.setPosition(crate.position() + Vec3{0.5f, 0, 0}); };
  start();
  steps(20);
  EXPECT_EQ(eventsOf("crate enter").size(), 1u);
  EXPECT_LE(stats().candidatePairs, 20u);
}

}  // namespace
