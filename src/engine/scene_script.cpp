#include "platform/scene_script.h"

#include "platform/registry.h"
#include "engine/memory_prefs_store.h"
#include "engine/scheduler.h"

namespace terminus {

namespace {

// What an inert script (followed through a null reference) reaches: a runtime and a scene
// of its own, so its methods run without touching the game. Its store forgets, its clock
// stands still and its loads go nowhere.
class InertRuntime : public Runtime {
 public:
  GameClock& clock() override { return clock_; }
  PrefsStore& prefs() override { return prefs_; }
  AudioMixer& audio() override { return audio_; }
  Links& links() override { return links_; }
  DebugLog& debugLog() override { return log_; }
  Input& input() override { return input_; }
  Scheduler& scheduler() override { return scheduler_; }
  const Registry& registry() const override { return registry_; }
  void requestLoad(LoadRequest) override {}

  Scene& scene() { return scene_; }

 private:
  GameClock clock_;
  MemoryPrefsStore prefs_;
  AudioMixer audio_;
  Links links_;
  DebugLog log_;
  Input input_;
  Scheduler scheduler_{clock_};
  Registry registry_;
  Scene scene_{*this, "(missing)", -1};
};

InertRuntime& inertRuntime() {
  thread_local InertRuntime runtime;
  return runtime;
}

Runtime& runtimeOf(const SceneScript& s) {
  Scene* sc = s.object().scene();
  return sc ? sc->runtime() : inertRuntime();
}

}  // namespace

void SceneScript::start(TimedSequence seq, std::source_location loc) {
  Scene* sc = object().scene();
  // Runs nothing on an inactive object or while the scene ends; the frame is freed.
  if (!sc || sc->ending() || !object().activeInHierarchy()) return;
  sc->runtime().scheduler().start(std::move(seq), *this, loc.function_name());
}

void SceneScript::invoke(std::string_view method, double seconds) {
  Scene* sc = object().scene();
  if (!sc) return;
  const MethodInfo* m = kind() ? kind()->method(method) : nullptr;
  if (!m) {
    reportContentFault("no method '" + std::string(method) + "' to call later on " + kindName());
    return;
  }
  sc->runtime().scheduler().scheduleCall(*this, *m, seconds > 0 ? toNanos(seconds) : 0);
}

Scene& SceneScript::scene() const {
  Scene* sc = object().scene();
  return sc ? *sc : inertRuntime().scene();
}
GameClock& SceneScript::time() const { return runtimeOf(*this).clock(); }
PrefsStore& SceneScript::prefs() const { return runtimeOf(*this).prefs(); }
AudioMixer& SceneScript::audio() const { return runtimeOf(*this).audio(); }
Links& SceneScript::links() const { return runtimeOf(*this).links(); }
DebugLog& SceneScript::debugLog() const { return runtimeOf(*this).debugLog(); }
Input& SceneScript::input() const { return runtimeOf(*this).input(); }

ObjectRef SceneScript::findWithTag(std::string_view tag) const {
  Scene* sc = object().scene();
  SceneObject* o = sc ? sc->findWithTag(tag) : nullptr;
  if (!o) reportContentFault("no active object tagged '" + std::string(tag) + "'");
  return o;
}

}  // namespace terminus
