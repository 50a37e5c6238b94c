#pragma once
// Small helpers for engine tests: a Host without kits and a scene built in code.
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/host.h"
#include "platform/scene_script.h"

namespace terminus::test {

constexpr double kFrame = kFixedFrameSeconds;

/// A Host with no kits, and the scene under construction.
struct EngineFixture {
  Host host{HostOptions{.withKits = false}};
  std::unique_ptr<Scene> building = host.engine().newScene("test", 0);

  Engine& engine() { return host.engine(); }
  Scene& scene() { return building ? *building : *host.engine().scene(); }
  SceneObject& object(const std::string& name, SceneObject* parent = nullptr) { return building->create(name, parent); }
  template <class T>
  T& add(SceneObject& o) {
    return building->add<T>(o);
  }
  /// Start the built scene (wake, first begin phase).
  void start() { host.engine().startScene(std::move(building)); }
  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) host.engine().frame(dt);
  }
};

}  // namespace terminus::test
