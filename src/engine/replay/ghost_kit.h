#pragma once
// GhostKit: races a jeep level against its best run. When a level scene starts it reads
// the level's kept ghost (ghost.h) and records the new run; at step 8 of every frame, after
// the guidance kit, it samples the player's vehicle, notes each checkpoint the guidance kit
// saw passed, and at the finish keeps the run when it beat the one kept.
//
// It changes nothing in the scene: the ghost is where the window draws a see-through copy
// of the player's vehicle (ghostPose), never a body, collider or trigger; the HUD's level
// layer shows hudLine(). The "ghost" setting off hides both; runs are still kept, so a
// ghost switched on again races the best run.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/kit.h"
#include "engine/replay/ghost.h"

namespace terminus {
class GuidanceKit;
class Logger;
class Scene;
class SceneObject;
class Settings;
}  // namespace terminus

namespace terminus::replay {

class GhostKit : public Kit {
 public:
  struct Options {
    std::filesystem::path dataFolder;  ///< where ghosts/ is; empty: none read, none kept
    std::string flow = "jeep";         ///< the flow in the ghost's file name
    /// The level a scene just started plays, 0 for none (menus, the other flow).
    std::function<int(Scene&)> levelOf;
    /// Whether the level's finish shows (its complete panel): the run's time is taken then.
    std::function<bool(Scene&)> finished;
    const GuidanceKit* guidance = nullptr;  ///< the player and the checkpoints passed
    const Settings* settings = nullptr;     ///< null: the ghost is shown
    Logger* log = nullptr;                  ///< a ghost file that is not one, or not kept
  };

  explicit GhostKit(Options options);

  void sceneStarted(Scene& scene) override;
  void frameUpdate(Scene& scene, const GameClock& clock) override;
  void sceneEnding(Scene& scene) override;

  /// Where the ghost is this frame, or nothing: no level, no best run, or switched off.
  std::optional<GhostRun::Sample> ghostPose() const;
  /// The vehicle whose look the ghost has (the player's), or null.
  const SceneObject* player() const;
  /// The HUD's checkpoint line now ("-1.4 s"), or nothing.
  std::optional<std::string> hudLine() const;

  int level() const { return level_; }
  const GhostRun* best() const { return best_ ? &*best_ : nullptr; }
  const GhostRun& run() const { return recorder_.run(); }

 private:
  bool shown() const;

  Options o_;
  int level_ = 0;
  std::optional<GhostRun> best_;
  GhostRecorder recorder_;
  GhostCheckpointText text_{nullptr};
  size_t passed_ = 0;
  bool done_ = false;
  Nanos now_ = 0;
};

}  // namespace terminus::replay
