#pragma once
// SceneDrawList: what the windowed backend draws of the running scene, collected once when
// the scene starts (scenes make no parts at run time) and dropped when it ends. Whether a
// part is drawn (active, enabled, visible) is decided at each frame, not here.
#include <cstdint>
#include <vector>

#include "engine/kit.h"

namespace terminus {
class BoxCollider;
class HeightField;
class Part;
class Renderer;
}  // namespace terminus

namespace terminus::sdl {

class SceneDrawList : public Kit {
 public:
  void sceneStarted(Scene& scene) override;
  void sceneEnding(Scene& scene) override;

  /// Renderer parts, in scene order.
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  /// Ground boxes that are static geometry (no RigidBody on or above them) and have no
  /// Renderer on their object to show them: roads and slabs made of colliders alone.
  const std::vector<BoxCollider*>& groundBoxes() const { return groundBoxes_; }
  const std::vector<HeightField*>& heightFields() const { return heightFields_; }
  /// TextLabel, UiButton and Sprite parts in scene order (later ones draw on top).
  const std::vector<Part*>& uiParts() const { return uiParts_; }
  /// Bumped at every scene start: caches keyed by parts of the old scene must go.
  uint64_t sceneSerial() const { return sceneSerial_; }

 private:
  std::vector<Renderer*> renderers_;
  std::vector<BoxCollider*> groundBoxes_;
  std::vector<HeightField*> heightFields_;
  std::vector<Part*> uiParts_;
  uint64_t sceneSerial_ = 0;
};

}  // namespace terminus::sdl
