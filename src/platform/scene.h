#pragma once
// Scene: the objects of one loaded scene, in a tree, and the lifecycle of their scripts.
// The game's code never creates or destroys objects at run time; loaders and tests build
// a scene with create() and add(), then the engine starts it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/runtime.h"
#include "platform/scene_object.h"

namespace terminus {

class SceneScript;
class Material;

class Scene {
 public:
  Scene(Runtime& runtime, std::string name, int buildIndex);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  Runtime& runtime() const { return runtime_; }
  const std::string& name() const { return name_; }
  /// Index in the running flow's build; -1 for a scene loaded from a file outside it.
  int buildIndex() const { return buildIndex_; }
  /// Where the scene came from (a scene file), for reloads; empty for scenes built in code.
  const std::string& sourcePath() const { return sourcePath_; }
  void setSourcePath(std::string p) { sourcePath_ = std::move(p); }

  // -- what scripts call ---------------------------------------------------------------
  /// Request the scene at this build index (loaded at the end of the frame).
  void load(int buildIndex);
  /// Request the scene with this name in the running flow's build.
  void load(std::string_view sceneName);
  /// Request the running scene again from its start.
  void reload();
  /// First active object with this tag in scene order, or null.
  SceneObject* findWithTag(std::string_view tag) const;
  /// Object by path of names from a root ("Bus/Doors/Front"), or null.
  SceneObject* find(std::string_view path) const;
  const std::vector<SceneObject*>& roots() const { return roots_; }
  /// The material the sky is drawn with; null for the renderer's default sky.
  Material* skyMaterial() const { return sky_; }
  void setSkyMaterial(Material* m) { sky_ = m; }
  /// Every object, depth first, children in order.
  const std::vector<SceneObject*>& objectsInOrder() const;

  // -- building ------------------------------------------------------------------------
  /// New object, appended as the last child of `parent` (or as the last root).
  SceneObject& create(std::string name, SceneObject* parent = nullptr);
  /// Attach a part; its kind is looked up in the registry by its C++ type.
  Part& addPart(SceneObject& object, std::unique_ptr<Part> part);
  template <class T>
  T& add(SceneObject& object) {
    return static_cast<T&>(addPart(object, std::make_unique<T>()));
  }
  /// Part by handle, or null when the handle is stale.
  Part* part(Handle h) const;

  // -- lifecycle (engine) -----------------------------------------------------------------
  /// Wake every script of the objects active now, in scene order (onWake, onShown).
  void start();
  /// Step 4: onBegin for every script waiting to begin, repeated until none waits.
  void runBeginPhase();
  /// Scripts in scene order (depth first, then by position on the object).
  const std::vector<SceneScript*>& scripts() const;
  /// Scripts whose kind has an onFrame / onAfterFrame of its own, in scene order.
  const std::vector<SceneScript*>& frameScripts() const;
  const std::vector<SceneScript*>& afterFrameScripts() const;
  /// The scene ends: onHidden for every active script in scene order.
  void end();
  bool ending() const { return ending_; }
  /// True from start() on; activity read before then is not yet the scene's.
  bool started() const { return started_; }

  // Called by SceneObject and Part.
  void activityChanged(const std::vector<SceneObject*>& changed, bool nowActive);
  void scriptEnabledChanged(SceneScript& script);
  void orderChanged() { orderDirty_ = true; }

 private:
  void rebuildOrder() const;
  void wake(SceneScript& s);
  void queueBegin(SceneScript& s);

  Runtime& runtime_;
  std::string name_;
  int buildIndex_;
  std::string sourcePath_;
  Material* sky_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  std::vector<Part*> parts_;
  std::vector<SceneScript*> waitingToBegin_;
  mutable std::vector<SceneObject*> order_;
  mutable std::vector<SceneScript*> scripts_;
  mutable std::vector<SceneScript*> frameScripts_;
  mutable std::vector<SceneScript*> afterFrameScripts_;
  mutable bool orderDirty_ = true;
  uint32_t serial_ = 0;
  bool started_ = false;
  bool ending_ = false;
};

}  // namespace terminus
