// terminus demo: plays content/scenes/demo.json headless for a few seconds of game time and
// prints what happens: the engine's log lines and the demo scripts' own, one per line.
#include <cstdio>

#include "app/commands.h"
#include "engine/data_dir.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "engine/sqlite_prefs_store.h"
#include "platform/ui_button.h"

namespace terminus::app {

namespace {

constexpr double kDemoSeconds = 12.0;      // game time played: the whole route and a little
constexpr double kBellAt = 1.0;            // game time at which a passenger rings the bell
constexpr double kFrameSeconds = 1.0 / 60;  // the headless frame clock
constexpr const char* kDemoScene = "scenes/demo.json";

}  // namespace

int runDemo(const Options& o) {
  std::filesystem::path data = dataDir(o.profile);
  // The store needs the log before the Host exists; the Host's own log then takes over.
  Logger startLog;
  startLog.setEcho(true);
  auto store = SqlitePrefsStore::open(data / kStoreFileName, startLog);
  SqlitePrefsStore* storeView = store.get();
  Host host(HostOptions{std::move(store), true});
  Logger& log = host.log();
  log.setEcho(true);
  log.openFile(data / kLogFileName);
  Engine& engine = host.engine();
  engine.setCheckpoint([storeView] { storeView->checkpoint(); });
  log.info("DEMO", "profile " + data.string() + (storeView->persistent() ? "" : " (the store is in memory this run)"));

  if (auto error = engine.assets().loadManifest(o.content / "assets.json")) {
    log.error("DEMO", *error);
    return kBadContent;
  }
  SceneLoader loader(engine, o.content);
  std::string error;
  auto scene = loader.load(kDemoScene, -1, error);
  if (!scene) {
    log.error("DEMO", error);
    return kBadContent;
  }
  engine.startScene(std::move(scene));

  bool rang = false;
  uint64_t frames = 0;
  while (engine.clock().time() < kDemoSeconds) {
    if (!rang && engine.clock().time() >= kBellAt) {
      rang = true;
      // Pressed as the player would: queued, then handled in step 2 of the next frame.
      engine.queueUiAction([&engine, &log] {
        SceneObject* bell = engine.scene() ? engine.scene()->find("Canvas/Bell") : nullptr;
        UiButton* button = bell ? bell->tryPart<UiButton>() : nullptr;
        if (!button) log.warning("DEMO", "the demo scene has no bell button at Canvas/Bell");
        else if (auto refused = button->press()) log.warning("DEMO", "the bell did not ring: " + *refused);
      });
    }
    engine.frame(kFrameSeconds);
    ++frames;
  }
  char summary[96];
  std::snprintf(summary, sizeof summary, "played %llu frames, %.2f s of game time", static_cast<unsigned long long>(frames),
                engine.clock().time());
  log.info("DEMO", summary);
  engine.shutdown();
  return kOk;
}

}  // namespace terminus::app
