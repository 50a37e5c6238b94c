/*
 * Connects the replay recorder to a session: it describes how a run starts, encodes and writes
 * finished runs, and names the files they go to. keepRuns ties this together as hooks that a
 * RunKeeper calls. With a record path, splitting is off and the run goes to that file; without
 * one, runs are split and stored under the name from runName. Results go to the session's log.
 */
#include "app/recording.h"

#include <algorithm>

#include "engine/data_dir.h"
#include "game/level_entry.h"

#include <cctype>
#include <cstdio>

namespace terminus::app {

replay::ReplayStart runStart(const Options& o, Session& session) {
  replay::ReplayStart start = replay::startOf(session.host->engine(), session.store->all());
  start.contentHash = replay::contentHash(o.content);
  start.program = TERMINUS_VERSION;
  start.flow = o.build;
  start.sceneIndex = 0;
  start.sceneFile = o.scene.generic_string();
  return start;
}

// finish is given the saved values as they stand now, so call this at the point where the
// recording should end.
bool saveRecording(replay::Recorder& recorder, Session& session, const std::filesystem::path& file) {
  std::string error;
  const std::string bytes = replay::encode(recorder.finish(session.host->prefs()));
  if (!replay::writeReplayFile(file, bytes, error)) {
    session.host->log().error("REPLAY", error);
    return false;
  }
  session.host->log().info("REPLAY", "recorded " + std::to_string(recorder.frames()) + " frames to " + file.string() +
                                         " (" + std::to_string(bytes.size()) + " bytes)");
  return true;
}

void keepFaultReplay(replay::Recorder& recorder, Session& session) {
  // The callback outlives this call and holds plain pointers, so recorder and session must both
  // live for as long as a fault can be reported.
  replay::Recorder* r = &recorder;
  Session* s = &session;
  recorder.onFirstFault([r, s] {
    const auto file = s->dataFolder / kFaultReplay;
    // The failure is already logged, and the message below would point to a file that was not
    // written.
    if (!saveRecording(*r, *s, file)) return;
    s->host->log().warning("REPLAY", "a content or script fault was logged in frame " + std::to_string(r->faultFrame()) +
                                         ": the run up to it is kept in " + file.string() + "; attach it with " +
                                         (s->dataFolder / kLogFileName).string() + " to a bug report");
  });
}

std::string runName(Engine& engine, Scene& scene, const std::string& flow) {
  // A negative index marks a scene outside the build list. Its name becomes a plain file name:
  // "Test Map" gives "scene-test-map".
  if (scene.buildIndex() < 0) {
    std::string name = "scene-";
    for (char c : scene.name()) name += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '-';
    return name;
  }
  const LevelEntry* entry = levelEntry(flow);
  // Only the flow's level scene gets a name; other build scenes, such as menus, give "" and are
  // not kept.
  if (!entry || scene.buildIndex() != entry->levelScene) return "";
  const auto* value = engine.registry().sharedValue(std::string(entry->levelValue));
  const SharedValue v = value ? value->get() : SharedValue{};
  // A level value that is not held as an int32_t yields no name rather than a wrong number.
  const int32_t* n = std::get_if<int32_t>(&v);
  if (!n) return "";
  char name[64];
  std::snprintf(name, sizeof name, "%s-level-%02d", std::string(flow).c_str(), int(*n));
  return name;
}

std::unique_ptr<replay::RunKeeper> keepRuns(const Options& o, Session& session, const FlowScenes& flows, bool* failed) {
  Engine& engine = session.host->engine();
  SqlitePrefsStore* store = session.store;
  Session* s = &session;
  // Hashed once here and copied into the hook, so starting a run does not read the content again.
  // flows and failed are not copied: both must outlive the keeper.
  const uint64_t content = replay::contentHash(o.content);
  const std::filesystem::path scene = o.scene, record = o.record;
  replay::RunKeeperHooks hooks{
      .store = [store] { return store->all(); },
      .startIn = [content, scene, &flows](Scene& sc) {
        replay::ReplayStart start;
        start.contentHash = content;
        start.program = TERMINUS_VERSION;
        start.flow = flows.flow();
        // A scene outside the build list is stored as index 0, and its file name on the next line
        // is what tells it from the first scene.
        start.sceneIndex = std::max(sc.buildIndex(), 0);
        if (sc.buildIndex() < 0) start.sceneFile = scene.generic_string();
        return start;
      },
      .nameOf = [&engine, &flows](Scene& sc) { return runName(engine, sc, flows.flow()); },
      .ended = [s, record, failed](const replay::Replay& run, const std::string& name) {
        Logger& log = s->host->log();
        const std::string bytes = replay::encode(run);
        std::string error;
        if (!record.empty()) {
          if (replay::writeReplayFile(record, bytes, error)) {
            log.info("REPLAY", "recorded " + std::to_string(run.frames.size()) + " frames to " + record.string() + " (" +
                                   std::to_string(bytes.size()) + " bytes)");
          } else {
            log.error("REPLAY", error);
            if (failed) *failed = true;
          }
          return;
        }
        if (name.empty()) return;
        const auto folder = s->dataFolder / kRunsFolder;
        if (replay::keepRunFile(folder, name, bytes, kKeptRuns, error))
          log.info("REPLAY", "the run is kept in " + (folder / (name + ".rpl")).string() + " (" +
                                 std::to_string(run.frames.size()) + " frames, " + std::to_string(bytes.size()) + " bytes)");
        else log.error("REPLAY", error);
      },
      .began = [s](replay::Recorder& recorder) { keepFaultReplay(recorder, *s); },
      .split = o.record.empty(),
  };
  return std::make_unique<replay::RunKeeper>(engine, session.host->prefs(), std::move(hooks));
}

}  // namespace terminus::app
