// Limits on the work a file asks for, not only on its size: a scene whose bodies would
// drown the physics, a build of thousands of entries, and the guard on a slow physics step.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/build_table.h"
#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/physics/physics_kit.h"
#include "engine/scene_budget.h"
#include "engine/scene_loader.h"
#include "platform/box_collider.h"
#include "platform/rigid_body.h"
#include "temp_folder.h"

namespace terminus::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

/// A pile: one object whose `children` each carry a body and a box, at `at(i)`.
json pile(std::size_t children, const std::function<json(std::size_t)>& at, bool bodies = true) {
  json kids = json::array();
  for (std::size_t i = 0; i < children; ++i) {
    json parts = json::array({{{"kind", "BoxCollider"}}});
    if (bodies) parts.push_back({{"kind", "RigidBody"}, {"mass", 1}});
    kids.push_back({{"name", "Box " + std::to_string(i)}, {"transform", {{"position", at(i)}}}, {"parts", parts}});
  }
  return {{"objects", json::array({json{{"name", "Ground"}}, json{{"name", "Pile"}, {"children", kids}}})}};
}

json here(std::size_t) { return json::array({0, 2, 0}); }
// Scattered inside one cube of a metre: no two at the same point, all of them touching.
json scattered(std::size_t i) { return json::array({double(i % 10) * 0.09, 2 + double(i / 10 % 10) * 0.09, double(i / 100) * 0.09}); }
// Clusters of `kMaxBodiesAtOnePoint` in a cube each, 6 m apart: as crowded as allowed.
json clustered(std::size_t i) {
  const double c = double(i / kMaxBodiesAtOnePoint) * 6, k = double(i % kMaxBodiesAtOnePoint);
  return json::array({c + std::fmod(k, 4) * 0.2, 2 + std::fmod(std::floor(k / 4), 4) * 0.2, std::floor(k / 16) * 0.2});
}
json spread(std::size_t i) { return json::array({double(i % 100) * 3, 1, double(i / 100) * 3}); }

// Each row is a scene of an object with many children (the shape of an attack on the
// physics: a 0.8 MB file of 5,000 stacked bodies once grew to 24 GB). Past a limit it is
// refused with the file and the pointer of the first part past it; at the limit it loads.
TEST(WorkBudgets, AScenePastABodyColliderOrStackLimitIsRefusedByFileAndPointer) {
  struct Case {
    const char* what;
    json scene;
    const char* phrase;  // empty: it loads
    std::string pointer{};
  };
  const std::size_t stack = kMaxBodiesAtOnePoint;
  const Case cases[] = {
      {"5,000 bodies at one point", pile(5000, here), "rigid bodies stand near one point",
       "/objects/1/children/" + std::to_string(stack) + "/parts/1"},
      {"50,000 bodies at one point", pile(50000, here), "rigid bodies stand near one point"},
      {"as many at one point as the limit", pile(stack, here), ""},
      {"900 bodies scattered in one cube (1.7 GB once)", pile(900, scattered), "rigid bodies stand near one point"},
      {"clusters as crowded as the limit allows", pile(kMaxBodiesAtOnePoint * 14, clustered), ""},
      {"a body more than the scene's limit, spread out", pile(kMaxSceneBodies + 1, spread), "more than 1000 rigid bodies",
       "/objects/1/children/1000/parts/1"},
      {"as many bodies as the limit, spread out", pile(kMaxSceneBodies, spread), ""},
      {"a collider more than the scene's limit", pile(kMaxSceneColliders + 1, spread, false), "colliders",
       "/objects/1/children/15000/parts/0"},
  };
  TempFolder dir;
  fs::create_directories(dir.path / "scenes");
  Host host;
  host.log().setQuiet(true);
  SceneLoader loader(host.engine(), dir.path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir.path / "scenes" / "pile.json") << c.scene.dump();
    std::string error;
    auto scene = loader.load("scenes/pile.json", -1, error);
    if (!*c.phrase) {
      ASSERT_TRUE(scene) << error;
      host.engine().startScene(std::move(scene));
      FrameLoop(host.engine()).run(3);
      continue;
    }
    EXPECT_FALSE(scene);
    EXPECT_TRUE(contains(error, c.phrase)) << error.substr(0, 400);
    EXPECT_TRUE(contains(error, "scenes/pile.json: " + (c.pointer.empty() ? std::string("/objects/1/children/") : c.pointer)))
        << error.substr(0, 400);
  }
}

// A build of 20,000 entries kept the content check busy for 28 s; it is refused from its
// length, before any entry is read.
TEST(WorkBudgets, ABuildListingMoreScenesThanTheLimitIsRefused) {
  TempFolder dir;
  for (std::size_t entries : {kMaxBuildEntries, kMaxBuildEntries + 1, std::size_t(20000)}) {
    SCOPED_TRACE(entries);
    json scenes = json::array();
    for (std::size_t i = 0; i < entries; ++i)
      scenes.push_back({{"name", "Scene" + std::to_string(i)}, {"file", "scenes/a.json"}});
    std::ofstream(dir.path / "build.json") << json{{"flow", "bus"}, {"scenes", scenes}}.dump();
    std::string error;
    auto build = BuildTable::load(dir.path / "build.json", error);
    if (entries <= kMaxBuildEntries) {
      ASSERT_TRUE(build) << error;
      EXPECT_EQ(build->entries().size(), entries);
    } else {
      EXPECT_FALSE(build);
      EXPECT_TRUE(contains(error, "build.json: /scenes: lists " + std::to_string(entries) + " scenes")) << error;
    }
  }
}

// The guard on a slow step, on a clock the test moves: every step "takes" a second. It is
// said once per scene, with the scene and its bodies, and the game goes on stepping.
TEST(WorkBudgets, APhysicsStepOverItsBudgetIsSaidOncePerSceneAndTheGameGoesOn) {
  Host host;
  host.log().setQuiet(true);
  double now = 0;
  host.kit<PhysicsKit>()->setStepGuard(&host.log(), [&] { return now += 1; });
  Engine& engine = host.engine();
  auto start = [&](const char* name) {
    auto scene = engine.newScene(name);
    for (int i = 0; i < 3; ++i) {
      SceneObject& o = scene->create("Box");
      o.setLocalPosition({float(i) * 3, 2, 0});
      scene->add<BoxCollider>(o);
      scene->add<RigidBody>(o).mass = 1;
    }
    engine.startScene(std::move(scene));
  };
  auto said = [&] {
    std::vector<std::string> out;
    for (const auto& line : host.log().lines())
      if (contains(line, "PHYSICS") && contains(line, "took")) out.push_back(line);
    return out;
  };
  start("Slow");
  const uint64_t before = engine.physicsSteps();
  FrameLoop(engine).run(60);
  EXPECT_GT(engine.physicsSteps(), before + 40) << "the game goes on stepping";
  ASSERT_EQ(said().size(), 1u);
  EXPECT_TRUE(contains(said()[0], "scene 'Slow'")) << said()[0];
  EXPECT_TRUE(contains(said()[0], "with 3 bodies")) << said()[0];
  start("Slower");
  FrameLoop(engine).run(60);
  ASSERT_EQ(said().size(), 2u) << "once per scene";
  EXPECT_TRUE(contains(said()[1], "scene 'Slower'")) << said()[1];
}

}  // namespace
}  // namespace terminus::test
