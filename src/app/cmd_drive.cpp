// terminus drive: one level driven headless by the KeyPilot with the player's keys, and
// recorded (--record FILE). The committed drives under tests/replays/ are made this way
// (tools/record-drives); `terminus replay` plays them back.
//
// The level starts as its menu would start it (the level and vehicle shared values set,
// the level scene loaded); the run ends a second after the level's complete or fail panel
// shows, or after --frames.
#include <cstdio>

#include "app/commands.h"
#include "app/key_pilot.h"
#include "app/level_panels.h"
#include "app/recording.h"
#include "app/session.h"
#include "engine/flow_scenes.h"
#include "engine/frame_loop.h"
#include "engine/kits/guidance_kit.h"
#include "engine/replay/ghost.h"
#include "engine/scene_loader.h"
#include "state/saved_keys.h"
#include "state/scene_list.h"

namespace terminus::app {

namespace {

constexpr uint64_t kMostFrames = 60 * 60 * 12;  // twelve minutes
constexpr uint64_t kAfterEnd = 60;              // frames kept after the panel shows

// Sets a shared value by its registered name. A name the registry does not hold is skipped without
// a message, so the level would then start on whatever value was there before.
void setShared(Engine& engine, const char* name, const SharedValue& value) {
  if (const auto* v = engine.registry().sharedValue(name)) v->set(value);
}

}  // namespace

// Returns kOk once the recording is saved, whether the level ended complete, failed or given up:
// the outcome is only printed. A caller that needs a won level must read that line.
int runDrive(const Options& o, const DriveOptions& d) {
  if (o.record.empty()) {
    std::fprintf(stderr, "terminus: drive: --record FILE is needed\n");
    return kUsage;
  }
  Session session;
  if (openSession(o, session, false)) return kBadContent;
  Engine& engine = session.host->engine();
  const bool bus = o.build == "bus";
  if (bus) {
    setShared(engine, "Timer.GameOverChecker", int32_t(0));
    setShared(engine, "Timer.stop", false);
    setShared(engine, "MenuManager.levelNumber", int32_t(d.level));
    // Levels count from 1 and vehicles from 0: level 1 takes vehicle 0, and the choice wraps round
    // after the last bus.
    setShared(engine, "MenuManager.carSelected", int32_t((d.level - 1) % keys::kBusCount));
  } else {
    setShared(engine, "LevelSelection.levelnumber", int32_t(d.level));
    setShared(engine, "RotateBus.selectedCar", int32_t((d.level - 1) % keys::kShopCarCount));
  }
  SceneLoader loader(engine, o.content);
  FlowScenes flows(loader, o.build);
  // Must come before loadNow below, whose request names a flow and an index for this source to
  // resolve.
  engine.setSceneSource(flows.source());
  replay::ReplayStart start = runStart(o, session);
  start.sceneIndex = bus ? scenes::bus::kLevel : scenes::jeep::kLevel;
  SqlitePrefsStore* store = session.store;
  // Built before the level loads, so it is in place when the scene starts. The lambda holds a
  // plain pointer to the session's store; the session is declared first and so outlives the
  // recorder.
  replay::Recorder recorder(engine, start, [store] { return store->all(); });
  if (auto failed = engine.loadNow(LoadRequest{.kind = LoadRequest::Kind::Flow, .index = start.sceneIndex, .name = o.build})) {
    std::fprintf(stderr, "terminus: drive: %s level %d: %s\n", o.build.c_str(), d.level, failed->c_str());
    return kBadContent;
  }
  KeyPilot pilot(engine);
  pilot.aimAtFail(d.intoWater);
  // Seconds to frames at 60 a second, fractions dropped: a pause at 2.5 for 1 second gives frames
  // 150 and 210.
  const uint64_t pauseAt = uint64_t(d.pauseAt * 60), resumeAt = uint64_t((d.pauseAt + d.pauseFor) * 60);
  // The hook below reads `frame` by reference, so it sees the index of the frame about to run.
  // `endsAt` stays 0 until a panel shows.
  uint64_t frame = 0, endsAt = 0;
  std::string how = "given up";
  FrameLoop loop(engine, {.beforeFrame = [&] {
                   if (d.pauseAt > 0 && frame == pauseAt) {
                     pilot.setDriving(false);
                     if (!pilot.press(bus ? "Pause" : "PauseButton")) std::printf("drive: no pause button showing\n");
                     else std::printf("drive: pause pressed at %.2f s of game time\n", engine.clock().time());
                   }
                   if (d.pauseAt > 0 && frame == resumeAt) {
                     if (!pilot.press("Resume")) std::printf("drive: no resume button showing\n");
                     else std::printf("drive: resume pressed at %.2f s of game time\n", engine.clock().time());
                     pilot.setDriving(true);
                   }
                   pilot.step();
                 }});
  // The jeep game races the best run kept: the ghost's time at each checkpoint.
  std::string ghostError;
  const auto ghostAt = replay::ghostFile(session.dataFolder, o.build, d.level);
  const auto best = bus ? std::nullopt : replay::loadGhost(ghostAt, ghostError);
  if (!ghostError.empty()) std::printf("drive: the ghost is not raced: %s\n", ghostError.c_str());
  replay::GhostRecorder ghost;
  GuidanceKit* guide = engine.findKit<GuidanceKit>();
  // Drops what was queued before the first frame, so it is not counted as a checkpoint passed.
  if (guide) guide->takeEvents();
  size_t passed = 0;
  const uint64_t limit = o.frames > 0 ? uint64_t(o.frames) : kMostFrames;
  for (; frame < limit && (endsAt == 0 || frame < endsAt); ++frame) {
    loop.step();
    // Once the end is set the frames only run on. Without this the panel, still showing, would
    // push `endsAt` back on every frame.
    if (endsAt) continue;
    if (guide && guide->player()) {
      const Nanos now = engine.clock().now();
      ghost.frame(now, guide->player()->position(), guide->player()->rotation());
      for (const GuideEvent& e : guide->takeEvents()) {
        if (e.kind != GuideEvent::Kind::Passed) continue;
        ghost.passed(now);
        if (auto diff = best ? replay::differenceAt(*best, passed, now) : std::nullopt)
          std::printf("drive: checkpoint %zu \"%s\": %s\n", passed + 1, e.label.c_str(), diff->c_str());
        // Counts on even with no best run to compare, as it is the index from 0 of the next
        // checkpoint.
        ++passed;
      }
    }
    const bool complete = levelCompleteShown(engine, bus);
    const bool failed = levelFailShown(engine, bus);
    if (complete || failed) {
      how = complete ? "complete" : "failed";
      if (complete) ghost.finished(engine.clock().now());
      // `frame` is not yet advanced here: a panel seen after frame 599 gives 660, so frames 600 to
      // 659 still run.
      endsAt = frame + 1 + kAfterEnd;
      pilot.setDriving(false);
    }
  }
  std::printf("drive: %s level %d: %s after %.1f s of game time, %llu frames\n", o.build.c_str(), d.level, how.c_str(),
              engine.clock().time(), static_cast<unsigned long long>(frame));
  // For the bus flow nothing is kept and `ghostError` is still empty, so neither line prints.
  if (!bus && replay::keepIfBetter(ghostAt, ghost.run(), ghostError))
    std::printf("drive: the best run so far, kept as the level's ghost\n");
  else if (!ghostError.empty())
    std::printf("drive: the ghost could not be kept: %s\n", ghostError.c_str());
  // Saved while the engine still runs, as the recorder was built on it.
  const bool saved = saveRecording(recorder, session, o.record);
  engine.shutdown();
  return saved ? kOk : kCheckFailed;
}

}  // namespace terminus::app
