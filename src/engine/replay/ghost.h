#pragma once
// Ghosts: the best run of a jeep level, kept so that the next run can race it. A ghost is
// where the player's vehicle was (sampled every kGhostSampleNanos of game time) and when it
// passed each checkpoint and the finish; the window draws it see-through at ghostPoseAt
// the game time now (drawn only: it has no collider and meets no trigger), and the HUD
// shows checkpointDifference at each checkpoint passed.
//
// The best run of each level is kept in the data folder beside the saved progress, written
// by temporary file and rename like a replay: ghosts/<flow>_level<N>.ghost.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/game_clock.h"
#include "platform/math.h"

namespace terminus::replay {

inline constexpr Nanos kGhostSampleNanos = 100'000'000;  // ten samples a second of game time

struct GhostRun {
  struct Sample {
    Nanos time = 0;
    Vec3 position{};
    Quat rotation{};
  };
  std::vector<Sample> samples;
  std::vector<Nanos> checkpoints;  ///< game time at each checkpoint passed, in order
  Nanos finish = 0;                ///< game time at the finish; 0: not finished
};

/// Builds a GhostRun as a level is played: frame() every frame, passed() at a checkpoint,
/// finished() at the finish line.
class GhostRecorder {
 public:
  void frame(Nanos now, Vec3 position, Quat rotation);
  void passed(Nanos now) { run_.checkpoints.push_back(now); }
  void finished(Nanos now) { run_.finish = now; }
  const GhostRun& run() const { return run_; }

 private:
  GhostRun run_;
};

/// Where the ghost is at game time `t`: between the samples around it; before the first,
/// at the first; after the last, at the last. Nothing for a run without samples.
std::optional<GhostRun::Sample> ghostPoseAt(const GhostRun& run, Nanos t);

/// The time against the best run's at the same checkpoint, to a tenth of a second: "-1.4 s"
/// ahead of it, "+0.3 s" behind, "0.0 s" level.
std::string checkpointDifference(Nanos mine, Nanos best);
/// The text for the `index`-th checkpoint (0-based) passed at `mine`, or nothing when the
/// best run has no such checkpoint.
std::optional<std::string> differenceAt(const GhostRun& best, size_t index, Nanos mine);

/// The HUD's line for the ghost: the difference at the checkpoint passed last, shown for
/// kShownNanos of game time after it (the HUD's level layer draws shown() when it is set).
class GhostCheckpointText {
 public:
  static constexpr Nanos kShownNanos = 3 * kNanosPerSecond;
  explicit GhostCheckpointText(const GhostRun* best) : best_(best) {}
  /// The player passed their next checkpoint at game time `now`.
  void passed(Nanos now);
  /// The line to show at game time `now`, or nothing.
  std::optional<std::string> shown(Nanos now) const;

 private:
  const GhostRun* best_;
  size_t passed_ = 0;
  std::string text_;
  Nanos at_ = 0;
};

/// Whether `run` should replace `best` (null: none yet): it finished, in less time.
bool isBetter(const GhostRun& run, const GhostRun* best);

std::string encodeGhost(const GhostRun& run);
std::optional<GhostRun> decodeGhost(const std::string& bytes, std::string& error);

/// ghosts/<flow>_level<N>.ghost in the data folder.
std::filesystem::path ghostFile(const std::filesystem::path& dataFolder, const std::string& flow, int level);
/// The kept best run, or nothing (none yet, or a file that is not one: `error` says so).
std::optional<GhostRun> loadGhost(const std::filesystem::path& file, std::string& error);
/// Keeps `run` when it beats the one kept; true when it was written.
bool keepIfBetter(const std::filesystem::path& file, const GhostRun& run, std::string& error);

}  // namespace terminus::replay
