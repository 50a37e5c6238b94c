#pragma once
// Recording and playing back a run (replay_file.h has what a replay holds).
//
//   Recorder   attached to an engine for the length of a run: in step 2 of every frame it
//              keeps the frame time, the keys that went down and came up and the buttons
//              pressed, and every kChecksumFrames frames a checksum of the state
//   Player     the engine's input poll while a replay plays: it hands the engine, frame by
//              frame, what the Recorder kept, and checks the state where it kept a checksum
//
// Both take the state checksum at the same point, the input step, so a run that goes the
// same way gives the same checksums.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/engine.h"
#include "engine/replay/replay_file.h"

namespace terminus::replay {

using StoreEntries = std::vector<std::pair<std::string, int32_t>>;
using ReadStore = std::function<StoreEntries()>;

/// The identity of the content a run reads: every scene, prefab and build file and the
/// asset manifest (their paths inside the folder and their bytes), in path order.
uint64_t contentHash(const std::filesystem::path& contentFolder);

/// Where the engine's program-long counts stood when a run began. A run recorded from the
/// middle of a session (a level loaded from its menu) is played back by an engine that
/// starts from nothing: its checksums count frames, physics steps, faults, debug lines and
/// links from the run's start.
struct RunBase {
  uint64_t frame = 0;         ///< frames run before it
  uint64_t physicsSteps = 0;
  uint64_t faults = 0;        ///< content and script faults logged before it
  uint64_t logLines = 0;      ///< debug log lines written before it
  uint64_t links = 0;         ///< links opened before it
  static RunBase of(Engine& engine);
};

/// A cheap checksum of the state: the clock, every object's flags and local transform, every
/// part's enabled flag, the shared values, the saved keys and the faults logged.
uint64_t stateChecksum(Engine& engine, const StoreEntries& store, const RunBase& base = {});
/// The checksum of the whole state dump (engine/playtest/state_dump.h), its run-long
/// lists and counts taken from `base` on.
uint64_t dumpChecksum(Engine& engine, PrefsStore& prefs, const StoreEntries& store, const RunBase& base = {});

/// The start of a run as it is now: the engine's shared values, time scale and audio, the
/// saved keys; the caller fills in the content, program and first scene.
ReplayStart startOf(Engine& engine, const StoreEntries& store);
/// Puts the shared values, the time scale and the audio of `start` into the engine.
void applyStart(Engine& engine, const ReplayStart& start);

class Recorder {
 public:
  /// Attaches to the engine's input step; `store` reads the saved keys. The run counts
  /// from `base` (by default: the engine now).
  Recorder(Engine& engine, ReplayStart start, ReadStore store, std::optional<RunBase> base = std::nullopt);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  /// Called once, at the end of the frame in which the first fault of the run was logged.
  void onFirstFault(std::function<void()> fn) { onFault_ = std::move(fn); }
  /// The window's focus went or came back (kept with the next frame).
  void focusChanged(bool focused);
  /// The replay so far, with the final checksum of the state now.
  Replay finish(PrefsStore& prefs);
  /// Begins a new run from `start` (what was kept so far is dropped; focus changes not yet
  /// kept go to the new run's first frame). Keys held now are kept as held in its first frame.
  void restart(ReplayStart start, RunBase base);
  /// Called at the end of every frame, after the fault check (a split into runs per scene).
  void onFrameEnd(std::function<void()> fn) { onFrameEnd_ = std::move(fn); }
  uint64_t frames() const { return replay_.frames.size(); }
  /// The start kept, to correct (the flow a run really started in).
  ReplayStart& start() { return replay_.start; }
  /// The first frame in which a fault was logged, 0: none yet.
  uint64_t faultFrame() const { return replay_.faultFrame; }

 private:
  void capture(Engine& engine);

  Engine& engine_;
  ReadStore store_;
  Replay replay_;
  std::unordered_set<int> held_;
  std::vector<InputEvent> pending_;
  RunBase base_;
  std::function<void()> onFault_;
  std::function<void()> onFrameEnd_;
};

class Player {
 public:
  /// Becomes the engine's input poll; the start must already be applied and the first
  /// scene started.
  Player(Engine& engine, const Replay& replay, ReadStore store);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  /// The frame time of the next frame to play (call before each frame).
  double nextSeconds() const;
  bool done() const { return next_ >= replay_.frames.size(); }
  uint64_t played() const { return next_; }
  /// The first frame whose checksum differed from the recorded one, 0: none so far. The
  /// state differs somewhere in the kChecksumFrames frames before it.
  uint64_t firstDifferent() const { return firstDifferent_; }
  /// The frames just before the first differing checksum, from the last that matched.
  uint64_t lastMatching() const { return lastMatching_; }

 private:
  void poll(Engine& engine);

  Engine& engine_;
  const Replay& replay_;
  ReadStore store_;
  size_t next_ = 0;
  uint64_t firstDifferent_ = 0;
  uint64_t lastMatching_ = 0;
};

}  // namespace terminus::replay
