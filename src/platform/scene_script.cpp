/*
 * Gives scripts their way to the engine: the object leads to its scene, the scene to the runtime,
 * and the runtime to the clock, input, scheduler and other services. start() and invoke() hand
 * timed work to the scheduler. The plain accessors follow that chain directly, so they need an
 * object that is in a scene.
 */
#include "platform/scene_script.h"

#include "engine/registry.h"
#include "engine/scheduler.h"

namespace terminus {

namespace {
// Scripts are always attached to an object of a scene; these guard the inert case.
Runtime& runtimeOf(const SceneScript& s) { return s.object().scene()->runtime(); }
}  // namespace

void SceneScript::start(TimedSequence seq, std::source_location loc) {
  Scene* sc = object().scene();
  if (!sc || !object().activeInHierarchy()) return;  // runs nothing; the frame is freed
  // The default location is evaluated at the call site, so the name passed on is that of the
  // function that called start().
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
  // Zero, negative and NaN delays all become 0, since NaN > 0 is false.
  sc->runtime().scheduler().scheduleCall(*this, *m, seconds > 0 ? toNanos(seconds) : 0);
}

Scene& SceneScript::scene() const { return *object().scene(); }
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
