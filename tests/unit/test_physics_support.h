#pragma once
// Helpers for physics tests: a Host with its kits, a scene built in code, and a script
// that writes down every trigger event it gets, with the physics step it came in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/physics/physics_kit.h"
#include "platform/box_collider.h"
#include "platform/rigid_body.h"
#include "platform/scene_script.h"
#include "platform/static_geometry.h"
#include "platform/trigger_volume.h"

namespace terminus::test {

/// One frame of exactly one physics step.
constexpr double kStepFrame = 0.02;

/// Writes "label kind other@step" for every trigger event; optional actions run after.
class TriggerRecorder : public SceneScript {
 public:
  std::string label;
  std::vector<std::string>* log = nullptr;
  const Engine* engine = nullptr;
  std::function<void(TriggerRecorder&, Collider&)> onEnter;
  std::function<void()> onFrameAction;

  void onVolumeEnter(Collider& other) override {
    note("enter", other);
    if (onEnter) onEnter(*this, other);
  }
  void onVolumeStay(Collider& other) override { note("stay", other); }
  void onVolumeExit(Collider& other) override { note("exit", other); }
  void onFrame() override {
    if (onFrameAction) onFrameAction();
  }

 private:
  void note(const char* kind, Collider& other) {
    if (log) log->push_back(label + " " + kind + " " + other.object().name() + "@" + std::to_string(engine->physicsSteps()));
  }
};

/// A Host with every kit and the scene under construction.
struct PhysicsScene {
  Host host;
  std::unique_ptr<Scene> building = host.engine().newScene("physics", 0);
  std::vector<std::string> events;

  PhysicsScene() {
    host.registry().add<TriggerRecorder>("TriggerRecorder");
    host.log().setQuiet(true);
  }

  Engine& engine() { return host.engine(); }
  Scene& scene() { return building ? *building : *host.engine().scene(); }
  PhysicsWorld* world() { return host.kit<PhysicsKit>()->world(); }
  const TriggerStats& stats() { return host.kit<PhysicsKit>()->triggerStats(); }

  SceneObject& object(const std::string& name, Vec3 position = {}, SceneObject* parent = nullptr) {
    SceneObject& o = building->create(name, parent);
    o.setLocalPosition(position);
    return o;
  }
  BoxCollider& box(SceneObject& o, Vec3 size = {1, 1, 1}, Layer layer = Layer::Prop) {
    auto& c = building->add<BoxCollider>(o);
    c.size = size;
    c.layer = layer;
    return c;
  }
  TriggerVolume& volume(SceneObject& o, Vec3 size = {2, 2, 2}) {
    auto& v = building->add<TriggerVolume>(o);
    v.size = size;
    return v;
  }
  RigidBody& body(SceneObject& o, bool kinematic = false) {
    auto& b = building->add<RigidBody>(o);
    b.kinematic = kinematic;
    return b;
  }
  /// A ground slab whose top is at y = 0.
  SceneObject& ground(float halfWidth = 50) {
    SceneObject& g = object("Ground", {0, -0.5f, 0});
    box(g, {2 * halfWidth, 1, 2 * halfWidth}, Layer::Ground);
    return g;
  }
  TriggerRecorder& recorder(SceneObject& o, std::string label) {
    auto& r = building->add<TriggerRecorder>(o);
    r.label = std::move(label);
    r.log = &events;
    r.engine = &host.engine();
    return r;
  }
  void start() { host.engine().startScene(std::move(building)); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) host.engine().frame(kStepFrame);
  }
  /// Events whose text starts with `prefix`.
  std::vector<std::string> eventsOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
};

struct PhysicsFixture : ::testing::Test, PhysicsScene {};

}  // namespace terminus::test
