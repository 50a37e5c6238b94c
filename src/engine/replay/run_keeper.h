#pragma once
// RunKeeper: the window's recording, a run per scene. Each scene load ends the run in
// progress (with the frame whose step 9 loaded the new scene, so a replay of it ends just
// where the run did) and begins the next from where the engine stands as the new scene
// wakes: its saved keys, shared values, time scale and audio, and the engine's counts
// (RunBase), so a replay that starts from nothing ends with the same checksums.
//
// With `split` off one run spans the whole session (--record FILE); it still begins at
// the first scene's load, from that scene.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/kit.h"
#include "engine/replay/recorder.h"

namespace terminus::replay {

struct RunKeeperHooks {
  ReadStore store{};
  /// What a run in `scene` starts from that the engine does not know: the content's hash,
  /// the program, the flow and the scene's index (or file). The keeper adds the rest.
  std::function<ReplayStart(Scene& scene)> startIn{};
  /// The name a run in `scene` is kept by, asked as it begins ("" when it is not kept).
  std::function<std::string(Scene& scene)> nameOf{};
  /// A run that ended (a scene load, or finish()), with its name.
  std::function<void(const Replay& run, const std::string& name)> ended{};
  /// Once, when the first run begins (a fault handler goes on it; it lives as long as the keeper).
  std::function<void(Recorder&)> began{};
  bool split = true;
};

/// Writes `bytes` as `folder`/`name`.rpl (replacing a level's own earlier run), then
/// removes the oldest replays in `folder` beyond `keep`. A file written here is always the
/// newest by its time stamp, however fast runs end. False and `error` when it cannot write.
bool keepRunFile(const std::filesystem::path& folder, const std::string& name, const std::string& bytes, size_t keep,
                 std::string& error);

class RunKeeper : public Kit {
 public:
  /// Add it to the engine before the first scene loads; remove it before the engine ends.
  RunKeeper(Engine& engine, PrefsStore& prefs, RunKeeperHooks hooks);
  ~RunKeeper() override;

  void sceneStarted(Scene& scene) override;
  void frameUpdate(Scene& scene, const GameClock& clock) override;

  /// The window's focus went or came back (kept in the next frame of the run in progress).
  void focusChanged(bool focused);
  /// Ends the run in progress and hands it on (the window closed).
  void finish();
  /// The run in progress; null before the first scene.
  Recorder* recorder() { return recorder_.get(); }

 private:
  void frameEnded();

  Engine& engine_;
  PrefsStore& prefs_;
  RunKeeperHooks hooks_;
  std::unique_ptr<Recorder> recorder_;
  std::string runName_;                      // the name of the run in progress
  std::optional<std::pair<ReplayStart, RunBase>> next_;  // the run a load begins, at the frame's end
  std::string nextName_;
  uint64_t faultsBeforeLoad_ = 0;            // at step 8: a scene's build faults are its run's
};

}  // namespace terminus::replay
