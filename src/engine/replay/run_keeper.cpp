#include "engine/replay/run_keeper.h"

#include <algorithm>
#include <vector>

namespace terminus::replay {

namespace {

struct KeptRun {
  std::filesystem::path file;
  std::filesystem::file_time_type stamp;
};

std::vector<KeptRun> keptRuns(const std::filesystem::path& folder) {
  std::vector<KeptRun> runs;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::error_code fe;
    if (it->path().extension() != ".rpl" || !it->is_regular_file(fe)) continue;
    const auto stamp = std::filesystem::last_write_time(it->path(), fe);
    if (!fe) runs.push_back({it->path(), stamp});
  }
  // Oldest first; the name decides between equal stamps.
  std::sort(runs.begin(), runs.end(), [](const KeptRun& a, const KeptRun& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.file < b.file;
  });
  return runs;
}

}  // namespace

bool keepRunFile(const std::filesystem::path& folder, const std::string& name, const std::string& bytes, size_t keep,
                 std::string& error) {
  const auto file = folder / (name + ".rpl");
  if (!writeReplayFile(file, bytes, error)) return false;
  std::error_code ec;
  // A file system's clock may not tick between two runs: the one just written is made
  // newer than every other, so "oldest first" is the order they were played in.
  auto runs = keptRuns(folder);
  std::filesystem::file_time_type newest = std::filesystem::file_time_type::min();
  for (const KeptRun& r : runs)
    if (r.file != file) newest = std::max(newest, r.stamp);
  if (!runs.empty() && newest != std::filesystem::file_time_type::min()) {
    const auto own = std::filesystem::last_write_time(file, ec);
    if (!ec && own <= newest) std::filesystem::last_write_time(file, newest + std::chrono::milliseconds(1), ec);
    runs = keptRuns(folder);
  }
  for (size_t i = 0; i + keep < runs.size(); ++i) std::filesystem::remove(runs[i].file, ec);
  return true;
}

RunKeeper::RunKeeper(Engine& engine, PrefsStore& prefs, RunKeeperHooks hooks)
    : engine_(engine), prefs_(prefs), hooks_(std::move(hooks)), faultsBeforeLoad_(engine.faults().count()) {}

RunKeeper::~RunKeeper() = default;

void RunKeeper::frameUpdate(Scene&, const GameClock&) { faultsBeforeLoad_ = engine_.faults().count(); }

void RunKeeper::sceneStarted(Scene& scene) {
  ReplayStart start = hooks_.startIn ? hooks_.startIn(scene) : ReplayStart{};
  const ReplayStart now = startOf(engine_, hooks_.store ? hooks_.store() : StoreEntries{});
  start.store = now.store;
  start.shared = now.shared;
  start.timeScale = now.timeScale;
  start.masterVolume = now.masterVolume;
  start.audioPaused = now.audioPaused;
  // Faults logged while the scene was built (after step 8) are the new run's: a replay
  // builds it too. Everything else counts from now, as the scene wakes.
  RunBase base = RunBase::of(engine_);
  base.faults = faultsBeforeLoad_;
  std::string name = hooks_.nameOf ? hooks_.nameOf(scene) : std::string();
  if (!recorder_) {
    recorder_ = std::make_unique<Recorder>(engine_, std::move(start), hooks_.store, base);
    recorder_->onFrameEnd([this] { frameEnded(); });
    runName_ = std::move(name);
    if (hooks_.began) hooks_.began(*recorder_);
    return;
  }
  if (!hooks_.split) return;
  // A load outside a frame before any frame ran (start-up): nothing to keep yet.
  if (recorder_->frames() == 0) {
    recorder_->restart(std::move(start), base);
    runName_ = std::move(name);
    return;
  }
  // In step 9: the run ends with this frame, at its end.
  next_.emplace(std::move(start), base);
  nextName_ = std::move(name);
}

void RunKeeper::frameEnded() {
  if (!next_) return;
  const Replay run = recorder_->finish(prefs_);
  if (hooks_.ended) hooks_.ended(run, runName_);
  recorder_->restart(std::move(next_->first), next_->second);
  runName_ = std::move(nextName_);
  next_.reset();
}

void RunKeeper::focusChanged(bool focused) {
  if (recorder_) recorder_->focusChanged(focused);
}

void RunKeeper::finish() {
  if (!recorder_) return;
  if (hooks_.ended && recorder_->frames() > 0) hooks_.ended(recorder_->finish(prefs_), runName_);
  recorder_.reset();
}

}  // namespace terminus::replay
