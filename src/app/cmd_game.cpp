// terminus (no command): the game. Windowed play comes with the SDL backend; until then,
// --headless plays the chosen flow from its first scene, and without it the demo runs.
#include <cstdio>

#include "app/commands.h"
#include "app/session.h"
#include "engine/build_table.h"
#include "engine/scene_loader.h"

namespace terminus::app {

namespace {
constexpr double kFrameSeconds = 1.0 / 60;  // the headless frame clock
constexpr int kDefaultHeadlessFrames = 600;
}  // namespace

int runGame(const Options& o) {
  if (!o.headless) {
    std::fprintf(stderr, "terminus: this build has no window yet; playing the headless demo instead\n");
    return runDemo(o);
  }
  Session session;
  if (openSession(o, session, true)) return kBadContent;
  Engine& engine = session.host->engine();
  std::string error;
  auto build = BuildTable::load(o.content / "builds" / (o.build + ".json"), error);
  if (!build) {
    session.host->log().error("CONTENT", error);
    return kBadContent;
  }
  SceneLoader loader(engine, o.content);
  engine.setSceneSource(makeSceneSource(loader, *build));
  if (engine.loadNow(LoadRequest{LoadRequest::Kind::Index, 0, {}})) return kBadContent;
  const int frames = o.frames > 0 ? o.frames : kDefaultHeadlessFrames;
  for (int i = 0; i < frames; ++i) engine.frame(kFrameSeconds);
  engine.shutdown();
  return kOk;
}

}  // namespace terminus::app
