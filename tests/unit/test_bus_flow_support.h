#pragma once
// The bus flow fixture (tests/fixtures/bus_flow) in a Host of the test's own: its assets,
// links and build, with loads by index, frames on the fixed clock, and presses made in
// step 2 of the next frame as a player's would be.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/build_table.h"
#include "engine/frame_loop.h"
#include "engine/hook_call.h"
#include "engine/host.h"
#include "engine/link_config.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"

namespace terminus::test {

inline const std::filesystem::path kBusFlow = std::filesystem::path(TERMINUS_TEST_FIXTURES) / "bus_flow";

struct BusFlow {
  static constexpr int kMenu = 0;
  static constexpr int kLevel = 1;

  Host host{HostOptions{.registerGame = registerGame}};
  std::optional<BuildTable> build;
  std::unique_ptr<SceneLoader> loader;

  /// `links`: the content folder whose config/links.json the game reads.
  explicit BusFlow(const std::filesystem::path& links = kBusFlow) {
    host.log().setQuiet(true);
    host.registry().resetShared();
    Engine& e = host.engine();
    auto manifest = e.assets().loadManifest(kBusFlow / "assets.json");
    EXPECT_FALSE(manifest) << *manifest;
    configureLinks(e.links(), links, host.log());
    std::string error;
    build = BuildTable::load(kBusFlow / "builds" / "bus.json", error);
    EXPECT_TRUE(build) << error;
    loader = std::make_unique<SceneLoader>(e, kBusFlow);
    e.setSceneSource(makeSceneSource(*loader, *build));
  }
  ~BusFlow() { host.registry().resetShared(); }

  Engine& engine() { return host.engine(); }
  Scene& scene() { return *engine().scene(); }
  void load(int index) {
    LoadRequest request;
    request.index = index;
    auto error = engine().loadNow(request);
    ASSERT_FALSE(error) << *error;
  }
  SceneObject& at(const std::string& path) {
    SceneObject* o = scene().find(path);
    if (!o) ADD_FAILURE() << "no object '" << path << "'";
    return o ? *o : inertObject();
  }
  template <class T>
  T& script(const std::string& path) {
    return at(path).part<T>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(kFixedFrameSeconds);
  }
  /// Runs `handler` of `s` in step 2 of one more frame, as a button bound to it would.
  template <class S>
  void press(S& s, const char* handler, std::function<void(S&)> call) {
    engine().queueUiAction([&s, handler, call] { callHook(&s, handler, [&] { call(s); }); });
    frames(1);
  }
};

}  // namespace terminus::test
