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

}  // namespace terminus::app
