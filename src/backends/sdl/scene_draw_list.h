#pragma once
// SceneDrawList: what the windowed backend draws of the running scene, collected once when
// the scene starts (scenes make no parts at run time) and dropped when it ends. Whether a
// part is drawn (active, enabled, visible) is decided at each frame, not here.
//
// Each drawn part names a node: its object, in a table of the objects that carry drawn
// parts and their ancestors, parents before children. worldPoses() walks that table once
// a frame, so every object's world pose costs one step from its parent's.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/kit.h"
#include "platform/math.h"

namespace terminus {
class BoxCollider;
class HeightField;
class Part;
class Renderer;
class Road;
class SceneObject;
class Sprite;
}  // namespace terminus

namespace terminus::sdl {

/// A world position and rotation.
struct Pose {
  Vec3 position;
  Quat rotation;
};

/// A see-through copy of an object's look (its Renderers and those of its children) at
/// another pose: the jeep game's ghost. Drawn only: it is no part of the scene.
struct GhostDraw {
  const SceneObject* of = nullptr;
  Pose pose{};
  float alpha = 0.35f;
};

/// A drawn part and the node of its object.
template <class T>
struct Drawn {
  T* part;
  int32_t node;
};

class SceneDrawList : public Kit {
 public:
  void sceneStarted(Scene& scene) override;
  void sceneEnding(Scene& scene) override;

  /// Renderer parts, in scene order.
  const std::vector<Drawn<Renderer>>& renderers() const { return renderers_; }
  /// Ground boxes that are static geometry (no RigidBody on or above them) and have no
  /// Renderer on their object to show them: roads and slabs made of colliders alone.
  const std::vector<Drawn<BoxCollider>>& groundBoxes() const { return groundBoxes_; }
  const std::vector<Drawn<HeightField>>& heightFields() const { return heightFields_; }
  const std::vector<Drawn<Road>>& roads() const { return roads_; }
  /// Sprites with `world` set, in scene order.
  const std::vector<Drawn<Sprite>>& worldSprites() const { return worldSprites_; }
  /// TextLabel, UiButton and UI Sprite parts in scene order (later ones draw on top).
  const std::vector<Part*>& uiParts() const { return uiParts_; }
  /// The ghost to draw this frame, or none (set by the window before each frame's draw).
  void setGhost(std::optional<GhostDraw> ghost) { ghost_ = ghost; }
  const std::optional<GhostDraw>& ghost() const { return ghost_; }
  /// Whether `node`'s object is `of` or under it.
  bool under(int32_t node, const SceneObject& of) const;
  /// Bumped at every scene start: caches keyed by parts of the old scene must go.
  uint64_t sceneSerial() const { return sceneSerial_; }

  /// The objects of the node table, by node.
  const std::vector<const SceneObject*>& nodeObjects() const { return nodeObjects_; }
  /// The world pose of every node now, into `out` (sized to the table). Nodes whose object
  /// is inactive are left as they were: nothing on them is drawn.
  void worldPoses(std::vector<Pose>& out) const;

 private:
  int32_t nodeOf(const SceneObject& o);

  std::vector<Drawn<Renderer>> renderers_;
  std::vector<Drawn<BoxCollider>> groundBoxes_;
  std::vector<Drawn<HeightField>> heightFields_;
  std::vector<Drawn<Road>> roads_;
  std::vector<Drawn<Sprite>> worldSprites_;
  std::vector<Part*> uiParts_;
  std::vector<const SceneObject*> nodeObjects_;
  std::vector<int32_t> nodeParents_;  // -1 for a root
  std::vector<int32_t> nodeByOrder_;  // SceneObject::order() -> node, -1 for none
  uint64_t sceneSerial_ = 0;
  std::optional<GhostDraw> ghost_;
};

}  // namespace terminus::sdl
