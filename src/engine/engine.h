#pragma once
// Engine: runs one scene at a time through the frame, in the one order that nothing
// else re-orders:
//
//   1 clock   2 input, UI presses and the menus' focus keys   3 fixed physics steps (kits)   4 begin phase
//   5 onFrame   6 due sequence runs and delayed calls   7 onAfterFrame   8 kits update
//   9 requested scene load   (10 render and sound: the windowed backend, after frame())
//
// The time scale, master volume and audio pause are engine-wide; a load changes none.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/fault_log.h"
#include "engine/kit.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/ui_focus.h"
#include "platform/registry.h"
#include "engine/scheduler.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace terminus {

class SceneCache;

class Engine : public Runtime {
 public:
  /// Builds the scene a request asks for, or returns null and fills `error`. It must not
  /// run hooks; the engine starts the scene.
  using SceneSource =
      std::function<std::unique_ptr<Scene>(Engine&, const LoadRequest&, const Scene* current, std::string& error)>;

  Engine(const Registry& registry, PrefsStore& prefs, Logger& log);
  ~Engine() override;

  // -- Runtime -------------------------------------------------------------------------
  GameClock& clock() override { return clock_; }
  PrefsStore& prefs() override { return prefs_; }
  AudioMixer& audio() override { return audio_; }
  Links& links() override { return links_; }
  DebugLog& debugLog() override { return debugLog_; }
  Input& input() override { return input_; }
  Scheduler& scheduler() override { return scheduler_; }
  const Registry& registry() const override { return registry_; }
  void requestLoad(LoadRequest request) override;

  Logger& log() { return log_; }
  /// Clips and materials, engine-wide (they outlive scenes).
  AssetLibrary& assets() { return assets_; }
  FaultLog& faults() { return faults_; }
  Scene* scene() { return scene_.get(); }
  /// The player's settings (window, volumes, keys): engine-wide, like the time scale.
  Settings& settings() { return settings_; }
  /// The menus' keyboard and gamepad focus (run in step 2, after the clicks).
  const UiFocus& uiFocus() const { return focus_; }

  /// Someone asked to end the game (the title's Quit); the backend stops after this frame.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // -- running -------------------------------------------------------------------------
  void setSceneSource(SceneSource source) { source_ = std::move(source); }
  void addKit(Kit& kit) { kits_.push_back(&kit); }
  /// Stops driving `kit` (a backend's kit that goes before the engine does).
  void removeKit(Kit& kit) { std::erase(kits_, &kit); }
  /// The first kit of type K the engine drives, or null.
  template <class K>
  K* findKit() const {
    for (Kit* k : kits_)
      if (auto* p = dynamic_cast<K*>(k)) return p;
    return nullptr;
  }
  /// Called at every scene load and from shutdown() (the store's checkpoint).
  void setCheckpoint(std::function<void()> fn) { checkpoint_ = std::move(fn); }
  /// Step 2: the backend's input poll (keys, UI presses); runs before queued UI actions.
  void setInputPoll(std::function<void(Engine&)> poll) { inputPoll_ = std::move(poll); }

  /// How far a scene load has come: a stage's name and the share of the whole load done
  /// (0 to 1). The windowed game draws a loading bar from it; it must run no hook.
  using LoadProgress = std::function<void(std::string_view stage, double done)>;
  void setLoadProgress(LoadProgress progress) { loadProgress_ = std::move(progress); }
  /// Called by the scene loader and the engine as a load goes on.
  void reportLoadProgress(std::string_view stage, double done) {
    if (loadProgress_) loadProgress_(stage, done);
  }

  /// Load now, outside a frame (start-up, the play-test runner): ends the running scene,
  /// starts the new one and runs its first begin phase. On failure the running scene stays
  /// and the error is logged and returned.
  std::optional<std::string> loadNow(const LoadRequest& request);
  /// Replace the running scene with one built in code, as a load would.
  void startScene(std::unique_ptr<Scene> scene);
  /// A new, empty scene bound to this engine, to build in code.
  std::unique_ptr<Scene> newScene(std::string name, int buildIndex = -1);

  /// One frame of `unscaledSeconds` (the backend's clock; 1/60 s headless).
  void frame(double unscaledSeconds);
  /// Something the UI does in step 2 of the next frame (a button press).
  void queueUiAction(std::function<void()> action) { uiActions_.push_back(std::move(action)); }
  /// The player pressed this button (by its part's handle): pressed in step 2 of the next
  /// frame, if the running scene still has it. Recorded replays keep presses this way.
  void queueButtonPress(Handle button);
  /// The buttons queued for the coming step 2, in order (what a recording keeps).
  const std::vector<Handle>& queuedButtonPresses() const { return buttonPresses_; }
  /// Loads asked for from outside a frame since the last step 2 (a recording keeps them).
  const std::vector<LoadRequest>& outsideLoads() const { return outsideLoads_; }
  /// Step 2, after the input poll and before the UI presses run: a recorder reads what
  /// came in (the keys, the queued presses).
  void setInputTap(std::function<void(Engine&)> tap) { inputTap_ = std::move(tap); }
  /// At the end of every frame that ran a scene, after step 9 (a recorder notes faults).
  void setFrameEndTap(std::function<void(Engine&)> tap) { frameEndTap_ = std::move(tap); }
  /// Ends the scene and checkpoints the store.
  void shutdown();

  /// Where the scene loader keeps images of the scenes it built (null: nowhere, it reads
  /// the files at every load). Owned by whoever set it (the Host).
  void setSceneCache(SceneCache* cache) { sceneCache_ = cache; }
  SceneCache* sceneCache() const { return sceneCache_; }

  /// Fixed physics steps run since the program started.
  uint64_t physicsSteps() const { return physicsSteps_; }

 private:
  void switchTo(std::unique_ptr<Scene> next);
  void endScene();

  const Registry& registry_;
  PrefsStore& prefs_;
  Logger& log_;
  GameClock clock_;
  AudioMixer audio_;
  Links links_;
  DebugLog debugLog_;
  Input input_;
  AssetLibrary assets_;
  FaultLog faults_;
  Scheduler scheduler_;
  std::unique_ptr<Scene> scene_;
  SceneSource source_;
  std::vector<Kit*> kits_;
  std::function<void()> checkpoint_;
  std::function<void(Engine&)> inputPoll_;
  LoadProgress loadProgress_;
  SceneCache* sceneCache_ = nullptr;
  Settings settings_;
  UiFocus focus_;
  std::vector<std::function<void()>> uiActions_;
  std::vector<Handle> buttonPresses_;
  std::vector<LoadRequest> outsideLoads_;
  std::function<void(Engine&)> inputTap_;
  std::function<void(Engine&)> frameEndTap_;
  std::optional<LoadRequest> pendingLoad_;
  Nanos accumulator_ = 0;
  bool inFrame_ = false;
  bool quitRequested_ = false;
  uint64_t physicsSteps_ = 0;
};

}  // namespace terminus
