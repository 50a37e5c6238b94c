// The cameras' frame work in a shipped bus level: the chase rig behind the bus moved in front
// of the scenery between them, kept above the ground and off the hills, and the camera that
// renders kept out of scenery (CameraKit::frameUpdate: the sight lines' refresh, its sweeps
// and rays through the static colliders and the drawn meshes). The bus level is loaded from
// the content folder as the menu loads it, bus 1 driven by its autopilot; each iteration runs
// one game frame untimed, then times the camera kit's work for that frame. Figures are in
// docs/performance.md ("The cameras' sight lines").
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/build_table.h"
#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/kits/camera_kit.h"
#include "engine/physics/sight_lines.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"
#include "platform/autopilot.h"
#include "platform/scene.h"
#include "state/menu_manager_state.h"
#include "state/scene_list.h"

namespace {

using namespace terminus;

/// The bus level of the content folder, playing `level`; null, with `error`, when it does not load.
Scene* loadBusLevel(Host& host, std::unique_ptr<SceneLoader>& loader, int level, std::string& error) {
  Engine& engine = host.engine();
  const std::filesystem::path content = TERMINUS_SOURCE_CONTENT;
  if (auto failed = engine.assets().loadManifest(content / "assets.json")) return error = *failed, nullptr;
  auto build = BuildTable::load(content / "builds" / "bus.json", error);
  if (!build) return nullptr;
  loader = std::make_unique<SceneLoader>(engine, content);
  engine.setSceneSource(makeSceneSource(*loader, *build));
  MenuManagerState::levelNumber = level;
  MenuManagerState::carSelected = 0;
  if (auto failed = engine.loadNow(LoadRequest{.kind = LoadRequest::Kind::Index, .index = scenes::bus::kLevel}))
    return error = *failed, nullptr;
  return engine.scene();
}

void BM_CameraFrameInBusLevel(benchmark::State& state) {
  Host host{HostOptions{.registerGame = registerGame}};
  host.log().setQuiet(true);
  Engine& engine = host.engine();
  std::unique_ptr<SceneLoader> loader;
  std::string error;
  Scene* loaded = loadBusLevel(host, loader, int(state.range(0)), error);
  if (!loaded) return state.SkipWithError(error.c_str());
  Scene& scene = *loaded;
  SceneObject* bus = scene.find("Buses/Bus0");
  if (!bus || !bus->tryPart<Autopilot>()) return state.SkipWithError("no Buses/Bus0 with an Autopilot");
  bus->part<Autopilot>().setEnabled(true);
  CameraKit& cameras = *host.kit<CameraKit>();
  FrameLoop frames(engine);
  frames.run(300);  // the traffic starts, the bus is on its way and the rig behind it
  for (auto _ : state) {
    state.PauseTiming();
    frames.run(1);
    state.ResumeTiming();
    cameras.frameUpdate(scene, engine.clock());
  }
  state.counters["meshes"] = cameras.sightLines().meshCount();
}
// Level 1 in the city, level 11 in the country (hills, woods).
BENCHMARK(BM_CameraFrameInBusLevel)->Arg(1)->Arg(11)->Iterations(3000)->Unit(benchmark::kMicrosecond);

/// What the sight lines add to the bus level's start: indexing its static meshes.
void BM_SightLinesIndexBusLevel(benchmark::State& state) {
  Host host{HostOptions{.registerGame = registerGame}};
  host.log().setQuiet(true);
  std::unique_ptr<SceneLoader> loader;
  std::string error;
  Scene* scene = loadBusLevel(host, loader, 1, error);
  if (!scene) return state.SkipWithError(error.c_str());
  SightLines sight;
  for (auto _ : state) sight.sceneStarted(*scene);
  state.counters["meshes"] = sight.meshCount();
}
BENCHMARK(BM_SightLinesIndexBusLevel)->Unit(benchmark::kMillisecond);

}  // namespace
