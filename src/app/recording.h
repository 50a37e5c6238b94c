#pragma once
// Recording a run of the game (--record FILE) and playing one back (terminus replay).
#include <filesystem>
#include <memory>

#include "app/commands.h"
#include "app/session.h"
#include "engine/flow_scenes.h"
#include "engine/replay/recorder.h"
#include "engine/replay/run_keeper.h"

namespace terminus::app {

/// The start of this run as a replay keeps it: the content's hash, the program, the flow
/// and first scene the options ask for, the saved keys and shared values now.
replay::ReplayStart runStart(const Options& o, Session& session);
/// Writes what was recorded to `file`; false, and the reason logged, on failure.
bool saveRecording(replay::Recorder& recorder, Session& session, const std::filesystem::path& file);

/// Windowed runs are always recorded: on the first content or script fault the run so far
/// is written beside the log (kFaultReplay) and the log says where. Each level's last run
/// is kept in the data folder's replays/ as "bus-level-03.rpl", "jeep-level-12.rpl" (a
/// --scene file's as "scene-NAME.rpl"; the title and menus are not kept), the newest
/// kKeptRuns files; with --record one run over the whole session goes to that file instead.
inline constexpr const char* kFaultReplay = "terminus-fault.rpl";
inline constexpr const char* kRunsFolder = "replays";
inline constexpr size_t kKeptRuns = 20;
void keepFaultReplay(replay::Recorder& recorder, Session& session);
/// The keeper of runs (engine/replay/run_keeper.h), to add to the engine as a kit before
/// the first scene loads; `flows` says which flow a scene is in. With --record (headless
/// too) one run from the first scene on goes to that file; `failed`, when given, is set
/// when it could not be written.
std::unique_ptr<replay::RunKeeper> keepRuns(const Options& o, Session& session, const FlowScenes& flows,
                                            bool* failed = nullptr);
/// The name a run in `scene` is kept by in replays/, "" for none.
std::string runName(Engine& engine, Scene& scene, const std::string& flow);

}  // namespace terminus::app
