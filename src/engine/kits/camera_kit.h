#pragma once
// CameraKit: moves every ChaseCamera's rig once per frame in step 8 (after the movers, so
// a rig follows where its target is this frame), and says which Camera renders.
#include <vector>

#include "engine/kit.h"

namespace terminus {

class Camera;
class ChaseCamera;
class SceneObject;

class CameraKit : public Kit {
 public:
  void sceneStarted(Scene& scene) override;
  void frameUpdate(Scene& scene, const GameClock& clock) override;
  void sceneEnding(Scene& scene) override;

  /// The camera that renders now: the active, enabled camera with the highest priority,
  /// the first in scene order among equals; null when there is none. Valid this frame.
  Camera* activeCamera() const;
  /// The same choice made by walking a scene (tools, playtests; costs a walk of the scene).
  static Camera* activeCameraIn(const Scene& scene);
  /// One chase step of `seconds` of game time (see platform/chase_camera.h).
  static void follow(ChaseCamera& chase, double seconds);
  /// What a chase rig follows now: its target, else the first active object with its
  /// targetTag; null for neither.
  static SceneObject* targetOf(ChaseCamera& chase);

 private:
  std::vector<Camera*> cameras_;
  std::vector<ChaseCamera*> chases_;
};

}  // namespace terminus
