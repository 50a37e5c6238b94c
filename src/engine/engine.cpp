#include "engine/engine.h"

#include "engine/hook_call.h"
#include "platform/invariant.h"
#include "platform/scene_script.h"
#include "platform/ui_button.h"
#include "platform/ui_text.h"

namespace terminus {

Engine::Engine(const Registry& registry, PrefsStore& prefs, Logger& log)
    : registry_(registry), prefs_(prefs), log_(log), faults_(log), scheduler_(clock_) {
  scheduler_.setScriptLookup([this](Handle h) -> SceneScript* {
    return scene_ ? dynamic_cast<SceneScript*>(scene_->part(h)) : nullptr;
  });
  debugLog_.setEcho([this](std::string_view line) { log_.info("LOG", line); });
  links_.setRefusalLog([this](std::string_view why) { log_.warning("LINKS", why); });
}

Engine::~Engine() {
  if (scene_) endScene();
}

void Engine::requestLoad(LoadRequest request) {
  if (scene_ && scene_->ending()) return;  // the old scene's onHidden pass asks for nothing
  if (!inFrame_) outsideLoads_.push_back(request);
  pendingLoad_ = std::move(request);
}

std::unique_ptr<Scene> Engine::newScene(std::string name, int buildIndex) {
  return std::make_unique<Scene>(*this, std::move(name), buildIndex);
}

void Engine::endScene() {
  FaultScope top(&faults_, nullptr, "scene end");
  scene_->end();
  focus_.sceneEnded();
  for (auto* k : kits_) k->sceneEnding(*scene_);
  scheduler_.clear();
  scene_.reset();
}

void Engine::switchTo(std::unique_ptr<Scene> next) {
  if (scene_) endScene();
  clock_.restartGameTime();
  accumulator_ = 0;
  pendingLoad_.reset();
  if (checkpoint_) checkpoint_();
  scene_ = std::move(next);
  faults_.sceneLoaded(scene_->name());
  log_.info("SCENE", "loaded '" + scene_->name() + "' (build index " + std::to_string(scene_->buildIndex()) + ")");
  FaultScope top(&faults_, nullptr, "scene start");
  reportLoadProgress(N_("Starting the physics"), 0.7);
  for (auto* k : kits_) k->sceneStarted(*scene_);
  focus_.sceneStarted(*scene_);
  reportLoadProgress(N_("Waking the scene"), 0.85);
  scene_->start();
  scene_->runBeginPhase();
  reportLoadProgress(N_("Ready"), 1.0);
}

void Engine::startScene(std::unique_ptr<Scene> scene) { switchTo(std::move(scene)); }

std::optional<std::string> Engine::loadNow(const LoadRequest& request) {
  std::string error;
  std::unique_ptr<Scene> next;
  if (!source_) error = "no scene source is set";
  else next = source_(*this, request, scene_.get(), error);
  if (!next) {
    if (error.empty()) error = "the scene could not be built";
    log_.error("SCENE", error);
    return error;
  }
  switchTo(std::move(next));
  return std::nullopt;
}

void Engine::frame(double unscaledSeconds) {
  // A hook that ran a frame of its own would re-enter every phase of this one.
  if (!invariant(!inFrame_, "Engine::frame is not called from inside a frame")) return;
  struct InFrame {
    bool& flag;
    explicit InFrame(bool& f) : flag(f) { flag = true; }
    ~InFrame() { flag = false; }
  } inFrame(inFrame_);
  FaultScope top(&faults_, nullptr, "frame");
  // 1. Clock.
  clock_.beginFrame(unscaledSeconds);
  if (!scene_) return;
  Scene& sc = *scene_;

  // 2. Input, then UI presses in the order they came, then the menu keys (the focus).
  input_.beginFrame();
  if (inputPoll_) inputPoll_(*this);
  if (inputTap_) inputTap_(*this);
  buttonPresses_.clear();
  outsideLoads_.clear();
  std::vector<std::function<void()>> actions;
  actions.swap(uiActions_);
  for (auto& a : actions) callHook(nullptr, "button", a);
  focus_.frame(input_);

  // 3. Fixed physics steps of game time; none while the game is frozen. The frame's
  // scaled time was fixed in step 1: a pause pressed in step 2 applies from next frame.
  if (clock_.deltaNanos() > 0) {
    accumulator_ += clock_.deltaNanos();
    while (accumulator_ >= kPhysicsStep) {
      accumulator_ -= kPhysicsStep;
      ++physicsSteps_;
      for (auto* k : kits_) k->fixedStep(sc);
    }
  }

  // 4. Begin phase (repeats until nobody waits to begin).
  sc.runBeginPhase();

  // 5. onFrame for every active script, in scene order. No script is created at run time,
  // so the list itself is stable; activity is checked at each script's turn.
  for (auto* s : sc.frameScripts())
    if (s->begun() && s->activeAndEnabled()) callHook(s, "onFrame", [s] { s->onFrame(); });

  // 6. Due sequence runs and delayed calls.
  scheduler_.resumeDue();

  // 7. onAfterFrame.
  for (auto* s : sc.afterFrameScripts())
    if (s->begun() && s->activeAndEnabled()) callHook(s, "onAfterFrame", [s] { s->onAfterFrame(); });

  // 8. Kits.
  for (auto* k : kits_) k->frameUpdate(sc, clock_);

  // 9. A requested load.
  if (pendingLoad_) {
    LoadRequest req = std::move(*pendingLoad_);
    pendingLoad_.reset();
    loadNow(req);
  }
  if (frameEndTap_) frameEndTap_(*this);
}

void Engine::queueButtonPress(Handle button) {
  buttonPresses_.push_back(button);
  queueUiAction([this, button] {
    if (auto* b = scene_ ? dynamic_cast<UiButton*>(scene_->part(button)) : nullptr) b->press();
  });
}

void Engine::shutdown() {
  if (scene_) endScene();
  if (checkpoint_) checkpoint_();
}

}  // namespace terminus
