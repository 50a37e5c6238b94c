#pragma once
// Recording a run of the game (--record FILE) and playing one back (terminus replay).
#include <filesystem>
#include <memory>

#include "app/commands.h"
#include "app/session.h"
#include "engine/replay/recorder.h"

namespace terminus::app {

/// The start of this run as a replay keeps it: the content's hash, the program, the flow
/// and first scene the options ask for, the saved keys and shared values now.
replay::ReplayStart runStart(const Options& o, Session& session);
/// A Recorder on the session's engine, to make before the first scene loads.
std::unique_ptr<replay::Recorder> startRecording(const Options& o, Session& session);
/// Writes what was recorded to `file`; false, and the reason logged, on failure.
bool saveRecording(replay::Recorder& recorder, Session& session, const std::filesystem::path& file);

/// Windowed runs are always recorded: on the first content or script fault the run so far
/// is written beside the log (kFaultReplay) and the log says where; at the end the run is
/// written to --record, else to the data folder's replays/ (the newest kKeptRuns kept).
inline constexpr const char* kFaultReplay = "terminus-fault.rpl";
inline constexpr const char* kRunsFolder = "replays";
inline constexpr size_t kKeptRuns = 20;
void keepFaultReplay(replay::Recorder& recorder, Session& session);
/// Writes the finished run where it belongs; older kept runs beyond kKeptRuns are removed.
void keepWindowRun(replay::Recorder& recorder, Session& session, const Options& o);
/// Removes all but the newest `keep` replays (by name: UTC stamps) in `folder`.
void pruneRuns(const std::filesystem::path& folder, size_t keep);

}  // namespace terminus::app
