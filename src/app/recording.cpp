#include "app/recording.h"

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

}  // namespace terminus::app
