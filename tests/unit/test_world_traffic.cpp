// Traffic sensors with real trigger events on the street fixture (tests/fixtures/world/
// traffic.json): a moving car halts where its sensor reaches the player's car, tags decide
// who halts and honks, every stay of traffic starts one restart that falls due once, and
// the wheels and the mover are found afresh at every use.
#include <gtest/gtest.h>

#include <string>

#include "platform/path_mover.h"
#include "platform/sound_source.h"
#include "platform/waypoint_path.h"
#include "test_world_scene.h"
#include "world/new_traffic.h"
#include "world/rotate_tyre.h"

using namespace terminus;
using namespace terminus::test;

namespace {

/// Frames of exactly one physics step each, so steps and frames count alike.
constexpr double kStep = 0.02;
constexpr int kStepsPerSecond = 50;
const char* const kWheels[] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};

struct Street : FixtureScene {
  Street() : FixtureScene("traffic.json") {}

  PathMover& mover(const std::string& car) { return at(car).part<PathMover>(); }
  RotateTyre& wheel(const std::string& car, const char* name) {
    return at(car + "/Sensor/" + name).part<RotateTyre>();
  }
  /// The wheels whose spinners are on, as "FL,FR,RL,RR".
  std::string turning(const std::string& car) {
    std::string out;
    for (const char* w : kWheels)
      if (wheel(car, w).enabled()) out += (out.empty() ? "" : ",") + std::string(w + 6);
    return out;
  }
  uint64_t horns(const std::string& car) { return at(car + "/Sensor/Horn").part<SoundSource>().playCount(); }
  void place(const std::string& object, const std::string& spot) {
    at(object).setPosition(at("Spots/" + spot).position());
  }
  void steps(int n) { frames(n, kStep); }
};

}  // namespace

TEST(TrafficSensor, AMovingCarHaltsWhereItsSensorReachesThePlayerAndDrivesOnAtFiveAfterItLeaves) {
  Street s;
  s.start();
  s.place("PlayerCar", "FurtherAhead");
  // As the level's set-up starts the traffic: a path, then start.
  PathMover& car = s.mover("Traffic/Car_1");
  car.setPath(s.at("Roads/Lane_1").part<WaypointPath>());
  car.start();
  SceneObject& body = s.at("Traffic/Car_1");
  SceneObject& frontLeft = s.at("Traffic/Car_1/Sensor/Wheel_FL");

  // The sensor reaches 5.1 m ahead of the car's middle; the player's rear is at 57.8 m. At
  // 12 m/s the car moves 0.24 m a step, so it halts in the first step past 52.7 m.
  s.steps(4 * kStepsPerSecond);
  const float halted = body.position().z;
  EXPECT_GT(halted, 52.7f);
  EXPECT_LE(halted, 52.7f + 0.24f + 1e-4f);
  EXPECT_EQ(car.speed, 0);
  EXPECT_EQ(s.turning("Traffic/Car_1"), "");
  EXPECT_EQ(s.horns("Traffic/Car_1"), 1u);

  // Standing while the player stays: neither the car nor its wheels move.
  const Quat wheelAtHalt = frontLeft.localRotation();
  s.steps(5 * kStepsPerSecond);
  EXPECT_EQ(body.position().z, halted);
  EXPECT_EQ(frontLeft.localRotation(), wheelAtHalt);

  s.place("PlayerCar", "Parking");
  s.steps(1);  // the exit
  s.steps(4 * kStepsPerSecond - 1);
  EXPECT_EQ(car.speed, 0);
  s.steps(1);
  EXPECT_EQ(car.speed, 5);
  EXPECT_EQ(s.turning("Traffic/Car_1"), "FL,FR,RL,RR");
  s.steps(2 * kStepsPerSecond);
  EXPECT_NEAR(body.position().z, halted + 10, 1e-3);
  EXPECT_GT(angleBetween(frontLeft.localRotation(), wheelAtHalt), 1.0f);
  EXPECT_EQ(s.horns("Traffic/Car_1"), 1u);
  EXPECT_EQ(s.faults(), 0u);
}

TEST(TrafficSensor, OnlyThePlayerAndTrafficTagsCountExactly) {
  struct Row {
    const char* tag;
    bool halts;
    uint64_t horns;
    size_t runsAfterTenStays;  // one 15 s restart per stay of traffic
    size_t runsAfterExit;      // and one 4 s restart at the exit
    float speedFourSecondsOn;
  };
  const Row rows[] = {
      {"Player", true, 1, 0, 1, 5},    {"Traffic", true, 0, 10, 11, 5}, {"player", false, 0, 0, 0, 12},
      {"PLAYER", false, 0, 0, 0, 12},  {"Traffic ", false, 0, 0, 0, 12}, {"traffic", false, 0, 0, 0, 12},
      {"", false, 0, 0, 0, 12},        {"Untagged", false, 0, 0, 0, 12},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("tag \"") + r.tag + "\"");
    Street s;
    s.at("PlayerCar").setTag(r.tag);
    s.start();
    PathMover& car = s.mover("Traffic/Car_1");
    s.place("PlayerCar", "AheadOfCar_1");
    s.steps(1);
    EXPECT_EQ(car.speed, r.halts ? 0 : 12);
    EXPECT_EQ(s.turning("Traffic/Car_1"), r.halts ? "" : "FL,FR,RL,RR");
    EXPECT_EQ(s.horns("Traffic/Car_1"), r.horns);
    s.steps(10);
    EXPECT_EQ(s.pendingRuns(), r.runsAfterTenStays);
    s.place("PlayerCar", "Parking");
    s.steps(1);
    EXPECT_EQ(s.pendingRuns(), r.runsAfterExit);
    s.steps(4 * kStepsPerSecond);
    EXPECT_EQ(car.speed, r.speedFourSecondsOn);
    EXPECT_EQ(s.horns("Traffic/Car_1"), r.horns);
  }
}

TEST(TrafficSensor, EveryStepTrafficStaysStartsOneRestartAndEachFallsDueOnce) {
  Street s;
  s.start();
  PathMover& back = s.mover("Queue/Back");
  s.place("Queue/Front", "IntoBack");
  s.steps(1);  // the enter halts Back
  ASSERT_EQ(back.speed, 0);
  s.steps(100);
  EXPECT_EQ(s.pendingRuns(), 100u);

  // From 15 s after the first stay one falls due per step as one more starts: the last
  // 15 s of stays are pending, and Back drives on with Front still inside.
  s.steps(15 * kStepsPerSecond - 100);
  EXPECT_EQ(back.speed, 0);
  s.steps(1);
  EXPECT_EQ(back.speed, 5);
  EXPECT_EQ(s.pendingRuns(), size_t(15 * kStepsPerSecond));
  s.steps(kStepsPerSecond);
  EXPECT_EQ(s.pendingRuns(), size_t(15 * kStepsPerSecond));

  // Front leaves: one 4 s restart more; 15 s later every restart has fallen due.
  s.at("Queue/Front").setPosition({-10, 0.8f, 40});
  s.steps(1);
  EXPECT_EQ(s.pendingRuns(), size_t(15 * kStepsPerSecond));
  s.steps(15 * kStepsPerSecond - 1);
  EXPECT_EQ(s.pendingRuns(), 0u);
  EXPECT_EQ(s.horns("Queue/Back"), 0u);
  EXPECT_EQ(s.faults(), 0u);
}

TEST(TrafficSensor, HidingTheSensorEndsItsPendingRestarts) {
  Street s;
  s.start();
  PathMover& car = s.mover("Traffic/Car_1");
  s.place("PlayerCar", "AheadOfCar_1");
  s.steps(1);
  s.place("PlayerCar", "Parking");
  s.steps(1);
  ASSERT_EQ(s.pendingRuns(), 1u);
  s.at("Traffic/Car_1/Sensor").setActive(false);
  EXPECT_EQ(s.pendingRuns(), 0u);
  s.steps(5 * kStepsPerSecond);
  s.at("Traffic/Car_1/Sensor").setActive(true);
  s.steps(5 * kStepsPerSecond);
  EXPECT_EQ(car.speed, 0);
}

TEST(TrafficSensor, WheelsAreFoundAfreshAtEveryHaltAndRestartAmongTheActiveOnes) {
  Street s;
  s.start();
  const std::string car = "Traffic/Car_1";
  NewTraffic& sensor = s.at(car + "/Sensor").part<NewTraffic>();
  // A wheel hidden at the halt is left turning (when it is shown again) ...
  s.at(car + "/Sensor/Wheel_FR").setActive(false);
  s.place("PlayerCar", "AheadOfCar_1");
  s.steps(1);
  EXPECT_EQ(sensor.tyres.size(), 3);
  s.at(car + "/Sensor/Wheel_FR").setActive(true);
  EXPECT_EQ(s.turning(car), "FR");
  // ... and one hidden at the restart is left standing.
  s.at(car + "/Sensor/Wheel_RR").setActive(false);
  s.place("PlayerCar", "Parking");
  s.steps(1 + 4 * kStepsPerSecond);
  EXPECT_EQ(s.mover(car).speed, 5);
  EXPECT_EQ(sensor.tyres.size(), 3);
  s.at(car + "/Sensor/Wheel_RR").setActive(true);
  EXPECT_EQ(s.turning(car), "FL,FR,RL");
}
