/*
 * Connects a level's scene to its ghost: loading the best run at the start, recording the new one
 * each frame, and offering it for keeping at the finish. A `level_` of 0 switches the whole kit
 * off. The drawing and HUD queries use `now_`, so they reflect the last frameUpdate.
 */
#include "engine/replay/ghost_kit.h"

#include "engine/kits/guidance_kit.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "platform/scene.h"

namespace terminus::replay {

GhostKit::GhostKit(Options options) : o_(std::move(options)) {}

void GhostKit::sceneStarted(Scene& scene) {
  // Clears the previous run first, so no samples or checkpoint count carry over into this scene.
  sceneEnding(scene);
  level_ = o_.levelOf ? o_.levelOf(scene) : 0;
  if (level_ <= 0 || o_.dataFolder.empty()) {
    level_ = 0;
    return;
  }
  std::string error;
  best_ = loadGhost(ghostFile(o_.dataFolder, o_.flow, level_), error);
  if (!error.empty() && o_.log) o_.log->warning("GHOST", error);
  // `text_` holds a pointer into `best_`, so it is built after the load and must be rebuilt
  // whenever `best_` changes.
  text_ = GhostCheckpointText(best());
}

void GhostKit::sceneEnding(Scene&) {
  level_ = 0;
  best_.reset();
  recorder_ = GhostRecorder();
  text_ = GhostCheckpointText(nullptr);
  passed_ = 0;
  done_ = false;
  now_ = 0;
}

void GhostKit::frameUpdate(Scene& scene, const GameClock& clock) {
  if (level_ == 0) return;
  // Updated before the `done_` test, so the ghost keeps moving and the HUD line still expires
  // after the finish.
  now_ = clock.now();
  if (done_) return;
  const SceneObject* p = player();
  if (!p) return;
  recorder_.frame(now_, p->position(), p->rotation());
  // Catches up when several checkpoints were passed since the last frame; they all get this
  // frame's time. player() returned an object, so `guidance` is not null here.
  for (; passed_ < o_.guidance->passedCount(); ++passed_) {
    recorder_.passed(now_);
    text_.passed(now_);
  }
  if (!o_.finished || !o_.finished(scene)) return;
  // Set before the write, so a failed write is not tried again every frame.
  done_ = true;
  recorder_.finished(now_);
  std::string error;
  const auto file = ghostFile(o_.dataFolder, o_.flow, level_);
  if (keepIfBetter(file, recorder_.run(), error)) {
    if (o_.log) o_.log->info("GHOST", "the best run so far, kept as the level's ghost: " + file.string());
  } else if (!error.empty() && o_.log) {
    o_.log->warning("GHOST", "the run could not be kept: " + error);
  }
}

const SceneObject* GhostKit::player() const { return level_ && o_.guidance ? o_.guidance->player() : nullptr; }

bool GhostKit::shown() const {
  return level_ && best_ && player() && (!o_.settings || o_.settings->current().ghost);
}

std::optional<GhostRun::Sample> GhostKit::ghostPose() const {
  if (!shown()) return std::nullopt;
  return ghostPoseAt(*best_, now_);
}

std::optional<std::string> GhostKit::hudLine() const {
  if (!shown()) return std::nullopt;
  return text_.shown(now_);
}

}  // namespace terminus::replay
