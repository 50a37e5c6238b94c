/*
 * Links a part to its object and scene through object_; an unattached part yields inertObject()
 * and is never active.
 */
#include "platform/part.h"

#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/scene_script.h"

namespace terminus {

SceneObject& Part::object() const { return object_ ? *object_ : inertObject(); }

bool Part::activeAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Part::setEnabled(bool on) {
  // Setting the same value triggers nothing; otherwise the hook runs before the scene hears of a
  // script's change.
  if (enabled_ == on) return;
  enabled_ = on;
  onEnabledChanged();
  if (auto* s = dynamic_cast<SceneScript*>(this); s && object_ && object_->scene())
    object_->scene()->scriptEnabledChanged(*s);
}

const std::string& Part::kindName() const {
  static const std::string unknown = "(part)";
  return kind_ ? kind_->name : unknown;
}

}  // namespace terminus
