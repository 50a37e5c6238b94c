#pragma once
// Part: anything attached to a SceneObject (scripts, colliders, sound sources, ...).
// Every part has an enabled flag (default true); lookups by kind ignore it.
#include <string>

#include "platform/handle.h"

namespace terminus {

class SceneObject;
struct KindInfo;

class Part {
 public:
  Part() = default;
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;
  virtual ~Part() = default;

  /// The object this part is attached to; an inert object for a part that is not attached.
  SceneObject& object() const;
  bool attached() const { return object_ != nullptr; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  /// Attached, enabled and on an object that is active in the hierarchy.
  bool activeAndEnabled() const;

  /// Id in its scene, generation-checked; invalid for a part not in a scene.
  Handle handle() const { return handle_; }
  /// Registered kind ("BoxCollider", "PassengersController"); null before registration.
  const KindInfo* kind() const { return kind_; }
  const std::string& kindName() const;

 protected:
  /// Called after the enabled flag changed.
  virtual void onEnabledChanged() {}
  /// Called after the object's pose was written by code (not by the physics write-back).
  virtual void onPoseWritten() {}
  /// Called after the object's active-in-hierarchy flag changed.
  virtual void onActivityChanged() {}

 private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* object_ = nullptr;
  const KindInfo* kind_ = nullptr;
  Handle handle_{};
  bool enabled_ = true;
};

}  // namespace terminus
