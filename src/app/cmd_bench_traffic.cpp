// terminus bench-traffic [--loop-points N]: a traffic jam through the real frame loop,
// headless. 50 traffic cars, built as the scenes build them (kinematic body, main collider,
// PathMover; a sensor child with its volume, NewTraffic and horn; four RotateTyre wheels
// below it), stand nose to tail round a closed loop, each car's sensor 0.7 m into the car
// ahead. All halt at the first physics step; from then on every step starts one 15 s
// restart per car, so 750 per car are pending once 15 s have passed, and from then on the
// jam drives round at 5 m/s with every car still inside the sensor behind it. The loop is a
// polygon of N waypoints (200 by default). 60 s of game time, 3,600 frames of 1/60 s.
// Prints the wall time per frame and the peak of pending runs; exits 1 when the events or
// the cars' speeds are not the ones the layout gives. Figures are in docs/performance.md.
//
// The scene names its parts by their registered kinds, as a scene file does, so the app
// needs no game script's header.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "app/commands.h"
#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/physics/physics_kit.h"
#include "game/register_game.h"
#include "platform/box_collider.h"
#include "platform/path_mover.h"
#include "platform/rigid_body.h"
#include "platform/sound_source.h"
#include "platform/trigger_volume.h"
#include "platform/waypoint_path.h"

namespace terminus::app {

namespace {

constexpr int kCars = 50;
constexpr float kSpacing = 6.5f;  // m along the loop between neighbours' middles
constexpr int kFrames = 3600;
constexpr uint64_t kSteps = 3000;
constexpr const char* kWheels[] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
constexpr Vec3 kWheelAt[] = {{-0.9f, -0.4f, -2.2f}, {0.9f, -0.4f, -2.2f}, {-0.9f, -0.4f, -4.9f}, {0.9f, -0.4f, -4.9f}};

/// A registered part by its kind's name, as the scene loader adds it.
Part& addKind(Scene& scene, const Registry& registry, SceneObject& object, const char* kind) {
  const KindInfo* info = registry.find(kind);
  if (!info) throw std::logic_error(std::string("bench-traffic: no part kind '") + kind + "'");
  return scene.addPart(object, info->create());
}

/// Points a part reference field of `part` at `target`.
void setPartField(Part& part, const char* field, Part& target) {
  const FieldInfo* f = part.kind() ? part.kind()->field(field) : nullptr;
  if (!f || !f->setPart || !f->setPart(f->address(part), &target))
    throw std::logic_error(std::string("bench-traffic: cannot set ") + part.kindName() + "." + field);
}

/// The loop: a regular polygon of `points` corners whose length holds the cars at kSpacing.
WaypointPath& addLoop(Scene& scene, int points) {
  auto& loop = scene.add<WaypointPath>(scene.create("Loop"));
  const double step = 2 * 3.14159265358979 / points;
  const double radius = kCars * kSpacing / (2 * points * std::sin(step / 2));
  for (int i = 0; i < points; ++i)
    loop.points.push_back({float(radius * std::cos(i * step)), 0.8f, float(radius * std::sin(i * step))});
  return loop;
}

/// Car `i`, `along` metres round the loop, facing the way the loop runs.
PathMover& addCar(Scene& scene, const Registry& registry, WaypointPath& loop, int i, float along) {
  SceneObject& car = scene.create("Car_" + std::to_string(i + 1));
  car.setTag("Traffic");
  const Vec3 at = loop.pointAt(along, true);
  car.setPose(at, Quat::lookRotation(loop.pointAt(along + 0.5f, true) - at));
  auto& body = scene.add<RigidBody>(car);
  body.kinematic = true;
  body.mass = 1200;
  auto& shell = scene.add<BoxCollider>(car);
  shell.size = {1.8f, 1.4f, 4.2f};
  shell.layer = Layer::Traffic;
  auto& mover = scene.add<PathMover>(car);
  mover.speed = 5;
  mover.atEnd = MoverEnd::Loop;
  mover.setPath(loop);

  SceneObject& sensor = scene.create("Sensor", &car);
  sensor.setLocalPosition({0, 0, 3.6f});
  scene.add<TriggerVolume>(sensor).size = {2.4f, 2, 3};
  Part& script = addKind(scene, registry, sensor, "NewTraffic");
  auto& horn = scene.add<SoundSource>(scene.create("Horn", &sensor));
  setPartField(script, "hornSound", horn);
  for (int w = 0; w < 4; ++w) {
    SceneObject& wheel = scene.create(kWheels[w], &sensor);
    wheel.setLocalPosition(kWheelAt[w]);
    addKind(scene, registry, wheel, "RotateTyre");
  }
  return mover;
}

double millis(int64_t nanos) { return double(nanos) / 1e6; }

/// Median of frames [first, last).
int64_t median(const std::vector<int64_t>& wall, size_t first, size_t last) {
  std::vector<int64_t> part(wall.begin() + long(first), wall.begin() + long(last));
  std::sort(part.begin(), part.end());
  const size_t n = part.size();
  return n % 2 ? part[n / 2] : (part[n / 2 - 1] + part[n / 2]) / 2;
}

}  // namespace

int runBenchTraffic(const Options&, int loopPoints) {
  if (loopPoints < 3) {
    std::fprintf(stderr, "terminus: --loop-points must be 3 or more\n");
    return kUsage;
  }
  Host host{HostOptions{.registerGame = registerGame}};
  host.log().setQuiet(true);
  Engine& engine = host.engine();
  auto scene = engine.newScene("bench-traffic");
  WaypointPath& loop = addLoop(*scene, loopPoints);
  const float loopLength = loop.length(true);
  std::vector<PathMover*> movers;
  for (int i = 0; i < kCars; ++i)
    movers.push_back(&addCar(*scene, host.registry(), loop, i, loopLength * float(i) / kCars));
  engine.startScene(std::move(scene));
  // As a level's set-up starts its traffic.
  for (PathMover* m : movers) m->start();

  FrameLoop frames(engine);
  std::vector<int64_t> wall(kFrames);
  size_t peakPending = 0;
  for (int f = 0; f < kFrames; ++f) {
    auto t0 = std::chrono::steady_clock::now();
    frames.step();
    auto t1 = std::chrono::steady_clock::now();
    wall[size_t(f)] = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
    peakPending = std::max(peakPending, engine.scheduler().liveRuns());
  }
  const TriggerStats stats = host.kit<PhysicsKit>()->triggerStats();
  const size_t pendingAtEnd = engine.scheduler().liveRuns();
  int driving = 0;
  for (PathMover* m : movers) driving += m->speed == 5 && m->running();
  const uint64_t faults = engine.faults().count();
  engine.shutdown();

  std::vector<int64_t> sorted = wall;
  std::sort(sorted.begin(), sorted.end());
  const int64_t p99 = sorted[size_t(kFrames * 99 / 100)];
  constexpr size_t kStanding = 15 * 60;  // frames before the first restarts fall due
  const int64_t total = std::accumulate(wall.begin(), wall.end(), int64_t(0));
  std::printf("bench-traffic: %d cars queued round a %.0f m loop of %d waypoints, 60 s of game time, %llu physics steps\n",
              kCars, double(loopLength), loopPoints, static_cast<unsigned long long>(stats.steps));
  std::printf("  wall per frame: median %.4f ms, mean %.4f ms, 99th percentile %.4f ms, worst %.3f ms\n",
              millis(median(wall, 0, kFrames)), millis(total) / kFrames, millis(p99), millis(sorted.back()));
  std::printf("                  median %.4f ms standing (the first 15 s), %.4f ms driving (the rest)\n",
              millis(median(wall, 0, kStanding)), millis(median(wall, kStanding, kFrames)));
  std::printf("  runs pending: peak %zu, at the end %zu\n", peakPending, pendingAtEnd);
  std::printf("  sensor events: %llu enters, %llu stays, %llu exits\n", static_cast<unsigned long long>(stats.enters),
              static_cast<unsigned long long>(stats.stays), static_cast<unsigned long long>(stats.exits));
  std::printf("  cars driving at 5 m/s at the end: %d of %d\n", driving, kCars);

  // Every car halts once at the first step and keeps the car ahead inside its sensor.
  const bool ok = stats.steps == kSteps && stats.enters == kCars && stats.exits == 0 &&
                  stats.stays == uint64_t(kCars) * (kSteps - 1) && driving == kCars && faults == 0;
  if (!ok) std::fprintf(stderr, "bench-traffic: the jam did not hold as the layout gives\n");
  return ok ? kOk : kCheckFailed;
}

}  // namespace terminus::app
