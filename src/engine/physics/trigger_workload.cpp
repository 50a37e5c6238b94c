/*
 * Measures trigger cost by running a scene of still volumes and moving boxes through a real engine
 * host. The constructor builds the scene and starts it, run() plays frames, and result() gathers
 * the totals; run() may be called again, since counts and times keep adding up. In each physics
 * step the driver moves the boxes, then the timed kit steps physics, and the hooks on the boxes
 * add to the one Counts that the state owns.
 */
#include "engine/physics/trigger_workload.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/physics/physics_kit.h"
#include "platform/box_collider.h"
#include "platform/rigid_body.h"
#include "platform/scene_script.h"
#include "platform/trigger_volume.h"

namespace terminus {

namespace {

using Clock = std::chrono::steady_clock;

struct Counts {
  uint64_t enters = 0, exits = 0, stays = 0;
};

/// On every box: counts what reaches the box's scripts.
class TriggerCounter : public SceneScript {
 public:
  // Must be set before the scene starts, since the hooks use it without a null test.
  Counts* counts = nullptr;
  void onVolumeEnter(Collider&) override { ++counts->enters; }
  void onVolumeStay(Collider&) override { ++counts->stays; }
  void onVolumeExit(Collider&) override { ++counts->exits; }
};

/// Moves the boxes before the physics kit syncs them, once per physics step.
class BoxDriver : public Kit {
 public:
  std::vector<SceneObject*> boxes;
  std::vector<double> x;
  void fixedStep(Scene&) override {
    // 0.2 m a step at 50 steps a second.
    constexpr double kStep = 10.0 * toSeconds(kPhysicsStep);  // 10 m/s
    for (size_t i = 0; i < boxes.size(); ++i) {
      x[i] += kStep;
      // The small tolerance wraps a sum that rounding left just short of 200; subtracting keeps
      // any overshoot, where setting 0 would lose it.
      if (x[i] >= 200 - 1e-9) x[i] -= 200;
      Vec3 p = boxes[i]->position();
      boxes[i]->setPosition({float(x[i]), p.y, p.z});
    }
  }
};

class TimedPhysicsKit : public PhysicsKit {
 public:
  double seconds = 0;
  std::vector<double> stepSeconds;
  void fixedStep(Scene& scene) override {
    auto t0 = Clock::now();
    PhysicsKit::fixedStep(scene);
    double dt = std::chrono::duration<double>(Clock::now() - t0).count();
    seconds += dt;
    stepSeconds.push_back(dt);
  }
};

}  // namespace

struct TriggerWorkload::State {
  // Kits outlive the host, whose destruction ends the scene.
  BoxDriver driver;
  TimedPhysicsKit physics;
  // The boxes' scripts point here, so it is declared before the host and destroyed after it.
  Counts counts;
  Host host{HostOptions{.withKits = false}};
  double loopSeconds = 0;
  int volumes = 0;
};

TriggerWorkload::TriggerWorkload(int volumeScale) : state_(std::make_unique<State>()) {
  State& st = *state_;
  if (volumeScale < 1) volumeScale = 1;
  st.host.registry().add<TriggerCounter>("TriggerCounter");
  // The driver goes in ahead of physics so that a step sees the boxes' new positions.
  st.host.engine().addKit(st.driver);
  st.host.engine().addKit(st.physics);
  auto scene = st.host.engine().newScene("bench-triggers");

  int rows = kRows * volumeScale;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      SceneObject& o = scene->create("Volume");
      o.setLocalPosition({float(4 * c + 2), 0, float(4 * r)});
      scene->add<TriggerVolume>(o).size = {2, 2, 2};
      ++st.volumes;
    }
  for (int i = 0; i < kBoxes; ++i) {
    SceneObject& o = scene->create("Box" + std::to_string(i));
    // Integer division groups the boxes by forty: box 45 starts at x = 64, z = 20.
    double x = 64.0 * (i / 40);
    o.setLocalPosition({float(x), 0, float(4 * (i % 40))});
    scene->add<BoxCollider>(o).layer = Layer::Traffic;
    scene->add<RigidBody>(o).kinematic = true;
    scene->add<TriggerCounter>(o).counts = &st.counts;
    st.driver.boxes.push_back(&o);
    st.driver.x.push_back(x);
  }
  st.host.engine().startScene(std::move(scene));
}

TriggerWorkload::~TriggerWorkload() = default;

void TriggerWorkload::run(int frames) {
  auto t0 = Clock::now();
  FrameLoop(state_->host.engine()).run(uint64_t(frames));
  state_->loopSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
}

TriggerWorkloadResult TriggerWorkload::result() const {
  const State& st = *state_;
  TriggerWorkloadResult r;
  r.physicsSteps = st.physics.triggerStats().steps;
  r.enters = st.counts.enters;
  r.exits = st.counts.exits;
  r.stays = st.counts.stays;
  r.foundEnters = st.physics.triggerStats().enters;
  r.foundExits = st.physics.triggerStats().exits;
  r.physicsSeconds = st.physics.seconds;
  std::vector<double> sorted = st.physics.stepSeconds;
  if (!sorted.empty()) {
    // Taken before the sort, which loses the order of the steps.
    r.firstStepSeconds = sorted.front();
    std::sort(sorted.begin(), sorted.end());
    r.medianStepSeconds = sorted[sorted.size() / 2];
    // With 3,000 steps this is entry 2,970, and the median above is entry 1,500; a single step
    // gives entry 0 for both.
    r.p99StepSeconds = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  }
  r.loopSeconds = st.loopSeconds;
  r.volumes = st.volumes;
  r.boxes = kBoxes;
  return r;
}

}  // namespace terminus
