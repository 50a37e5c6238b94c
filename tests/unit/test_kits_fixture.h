#pragma once
// A Host with every kit and a scene built in code, for the movers, animation and cameras.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/frame_loop.h"
#include "engine/host.h"
#include "platform/scene.h"

namespace terminus::test {

constexpr double kKitFrame = kFixedFrameSeconds;

struct KitFixture {
  Host host;
  std::unique_ptr<Scene> building = host.engine().newScene("kits", 0);

  KitFixture() { host.log().setQuiet(true); }

  SceneObject& object(const std::string& name, Vec3 position = {}, SceneObject* parent = nullptr) {
    SceneObject& o = building->create(name, parent);
    o.setLocalPosition(position);
    return o;
  }
  template <class T>
  T& add(SceneObject& o) {
    return building->add<T>(o);
  }
  void start() { host.engine().startScene(std::move(building)); }
  void frames(int n, double dt = kKitFrame) {
    for (int i = 0; i < n; ++i) host.engine().frame(dt);
  }
  /// Whole seconds (or parts of them) at 60 frames per second.
  void seconds(double s) { frames(int(std::lround(s * 60))); }
  size_t logLines(const std::string& needle) {
    const auto& lines = host.log().lines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
  }
};

inline void expectNear(Vec3 got, Vec3 want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

/// Heading on the ground, degrees in (-180, 180]: 0 along +Z, 90 along +X.
inline float headingOf(const SceneObject& o) {
  Vec3 f = o.forward();
  return std::atan2(f.x, f.z) * kRadToDeg;
}

}  // namespace terminus::test
