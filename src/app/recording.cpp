#include "app/recording.h"

#include <algorithm>

#include "engine/data_dir.h"
#include "engine/utc_stamp.h"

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

std::unique_ptr<replay::Recorder> startRecording(const Options& o, Session& session) {
  SqlitePrefsStore* store = session.store;
  return std::make_unique<replay::Recorder>(session.host->engine(), runStart(o, session),
                                            [store] { return store->all(); });
}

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
  replay::Recorder* r = &recorder;
  Session* s = &session;
  recorder.onFirstFault([r, s] {
    const auto file = s->dataFolder / kFaultReplay;
    if (!saveRecording(*r, *s, file)) return;
    s->host->log().warning("REPLAY", "a content or script fault was logged in frame " + std::to_string(r->faultFrame()) +
                                         ": the run up to it is kept in " + file.string() + "; attach it with " +
                                         (s->dataFolder / kLogFileName).string() + " to a bug report");
  });
}

void pruneRuns(const std::filesystem::path& folder, size_t keep) {
  std::vector<std::filesystem::path> runs;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".rpl" && it->is_regular_file(ec)) runs.push_back(it->path());
  std::sort(runs.begin(), runs.end());
  for (size_t i = 0; i + keep < runs.size(); ++i) std::filesystem::remove(runs[i], ec);
}

void keepWindowRun(replay::Recorder& recorder, Session& session, const Options& o) {
  if (!o.record.empty()) {
    saveRecording(recorder, session, o.record);
    return;
  }
  const auto folder = session.dataFolder / kRunsFolder;
  if (saveRecording(recorder, session, folder / (utcStamp() + ".rpl"))) pruneRuns(folder, kKeptRuns);
}

}  // namespace terminus::app
