/*
 * Finds script kinds and their object fields by name in the registry, then scans the current
 * scene's active parts for one whose field refers to an active object. The two public functions
 * differ only in the names they pass, chosen by flow; one match is enough.
 */
#include "app/level_panels.h"

#include <initializer_list>

#include "platform/refs.h"

namespace terminus::app {

namespace {

struct Watch {
  const char* kind;
  const char* field;
};

/// Whether an object that one of these script fields names is showing.
bool shown(Engine& engine, std::initializer_list<Watch> watches) {
  Scene* sc = engine.scene();
  if (!sc) return false;
  for (const Watch& w : watches) {
    const KindInfo* kind = engine.registry().find(w.kind);
    const FieldInfo* field = kind ? kind->field(w.field) : nullptr;
    // The cast below holds only for object fields. An unknown kind or field is skipped too, so a
    // wrong name reads as a panel not showing.
    if (!field || field->type.kind != FieldKind::Object) continue;
    for (SceneObject* o : sc->objectsInOrder())
      for (auto& p : o->parts())
        if (p->kind() == kind && p->activeAndEnabled())
          if (SceneObject* t = static_cast<ObjectRef*>(field->address(*p))->get(); t && t->activeInHierarchy()) return true;
  }
  return false;
}

}  // namespace

bool levelCompleteShown(Engine& engine, bool bus) {
  return bus ? shown(engine, {{"PassengersController", "completePanel"}})
             : shown(engine, {{"finish", "levelcomplete"}, {"finish5", "levelcomplete"}});
}

bool levelFailShown(Engine& engine, bool bus) {
  return bus ? shown(engine, {{"GamePlayManager", "failPanel"}, {"Timer", "gameOverPanel"}})
             : shown(engine, {{"levelfail", "levelFail"}, {"Coundowntimer", "over"}});
}

}  // namespace terminus::app
