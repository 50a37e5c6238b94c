#pragma once
// A fixture scene of tests/fixtures/world (or another fixture content folder) loaded into a
// Host with every kit and the game's scripts, as `terminus playtest` would load it, for
// tests that drive the frame themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"

namespace terminus::test {

struct FixtureScene {
  Host host{HostOptions{.registerGame = registerGame}};
  std::unique_ptr<Scene> building;

  /// `file` in the fixture content folder `folder` (its assets.json is read first).
  explicit FixtureScene(const std::string& file, const std::string& folder = "world") {
    host.log().setQuiet(true);
    host.registry().resetShared();
    const std::filesystem::path root = std::filesystem::path(TERMINUS_TEST_FIXTURES) / folder;
    if (auto error = host.engine().assets().loadManifest(root / "assets.json")) ADD_FAILURE() << *error;
    std::string error;
    building = SceneLoader(host.engine(), root).load(file, -1, error);
    if (!building) ADD_FAILURE() << error;
  }
  ~FixtureScene() { host.registry().resetShared(); }

  Scene& scene() { return building ? *building : *host.engine().scene(); }
  /// The object at `path`; a missing one fails the test and gives the inert object.
  SceneObject& at(const std::string& path) {
    if (SceneObject* o = scene().find(path)) return *o;
    ADD_FAILURE() << "no object '" << path << "' in the fixture";
    return inertObject();
  }
  void start() { host.engine().startScene(std::move(building)); }
  void frames(int n, double dt = kFixedFrameSeconds) {
    for (int i = 0; i < n; ++i) host.engine().frame(dt);
  }
  /// Game seconds in frames of `dt` (time scale 1).
  void seconds(double s, double dt = kFixedFrameSeconds) { frames(int(std::lround(s / dt)), dt); }
  /// Sequence runs waiting in the scheduler.
  size_t pendingRuns() { return host.engine().scheduler().liveRuns(); }
  uint64_t faults() { return host.engine().faults().count(); }
};

}  // namespace terminus::test
