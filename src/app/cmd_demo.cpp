// terminus demo: plays content/scenes/demo.json headless for a few seconds of game time and
// prints what happens: the engine's log lines and the demo scripts' own, one per line.
#include <cstdio>

#include "app/commands.h"
#include "app/session.h"
#include "backends/headless/headless_game.h"
#include "engine/scene_loader.h"
#include "platform/ui_button.h"

namespace terminus::app {

namespace {

constexpr double kDemoSeconds = 12.0;       // game time played: the whole route and a little
constexpr double kBellAt = 1.0;             // game time at which a passenger rings the bell
constexpr const char* kDemoScene = "scenes/demo.json";

}  // namespace

int runDemo(const Options& o) {
  Session session;
  if (openSession(o, session, true)) return kBadContent;
  Host& host = *session.host;
  Logger& log = host.log();
  Engine& engine = host.engine();
  log.info("DEMO", "profile " + session.dataFolder.string());

  SceneLoader loader(engine, o.content);
  std::string error;
  auto scene = loader.load(kDemoScene, -1, error);
  if (!scene) {
    log.error("DEMO", error);
    return kBadContent;
  }
  engine.startScene(std::move(scene));

  bool rang = false;
  auto ringTheBell = [&] {
    if (!rang && engine.clock().time() >= kBellAt) {
      rang = true;
      // Pressed as the player would: queued, then handled in step 2 of the next frame.
      engine.queueUiAction([&engine, &log] {
        SceneObject* bell = engine.scene() ? engine.scene()->find("Canvas/Bell") : nullptr;
        UiButton* button = bell ? bell->tryPart<UiButton>() : nullptr;
        if (!button)
          log.warning("DEMO", "the demo scene has no bell button at Canvas/Bell");
        else if (auto refused = button->press())
          log.warning("DEMO", "the bell did not ring: " + *refused);
      });
    }
  };
  HeadlessGame game(engine, {.beforeFrame = ringTheBell});
  const uint64_t frames = game.playUntil(kDemoSeconds, UINT64_MAX);
  char summary[96];
  std::snprintf(summary, sizeof summary, "played %llu frames, %.2f s of game time",
                static_cast<unsigned long long>(frames), engine.clock().time());
  log.info("DEMO", summary);
  engine.shutdown();
  return kOk;
}

}  // namespace terminus::app
