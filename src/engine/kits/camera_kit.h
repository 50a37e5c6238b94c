#pragma once
// CameraKit: moves every ChaseCamera's rig once per frame in step 8 (after the movers, so
// a rig follows where its target is this frame), and says which Camera renders.
//
// It keeps the vehicle in view (engine/physics/sight_lines.h): a rig moves in front of the
// static scenery between it and its target (platform/chase_camera.h), and the camera that
// renders, when it is not a rig's own (a stop camera a script placed), is moved out of the
// scenery between it and the vehicle along the line to it, keeping where it looks; it goes
// back to the place it was given when the way is clear. A script that moves such a camera
// gives it a new place.
#include <cstdint>
#include <vector>

#include "engine/kit.h"
#include "engine/physics/sight_lines.h"
#include "platform/math.h"

namespace terminus {

class Camera;
class ChaseCamera;
class SceneObject;

class PhysicsKit;

class CameraKit : public Kit {
 public:
  /// Static colliders come from this kit's world (Host sets it); without it, drawn meshes only.
  void usePhysics(const PhysicsKit* physics) { sight_.setPhysics(physics); }
  void sceneStarted(Scene& scene) override;
  void frameUpdate(Scene& scene, const GameClock& clock) override;
  void sceneEnding(Scene& scene) override;

  /// The camera that renders now: the active, enabled camera with the highest priority,
  /// the first in scene order among equals; null when there is none. Valid this frame.
  Camera* activeCamera() const;
  /// The same choice made by walking a scene (tools, playtests; costs a walk of the scene).
  static Camera* activeCameraIn(const Scene& scene);
  /// One chase step of `seconds` of game time (see platform/chase_camera.h); with `sight`,
  /// in front of the scenery it knows.
  static void follow(ChaseCamera& chase, double seconds, const SightLines* sight = nullptr);
  /// The scenery the cameras keep out of (valid while the scene lasts).
  const SightLines& sightLines() const { return sight_; }
  /// The vehicle a camera shows: the target of the rig it hangs below, else of the first
  /// active rig with one; null for none.
  SceneObject* subjectOf(const Camera& camera) const;
  /// What a chase rig follows now: its target, else the first active object with its
  /// targetTag; null for neither.
  static SceneObject* targetOf(ChaseCamera& chase);

 private:
  /// A placed camera's own place and where the kit last put it, both in its parent's frame.
  struct Placed {
    Vec3 place{};
    Vec3 written{};
    float reach = 1;
    bool known = false;
  };
  void keepInView(Camera& camera, Placed& placed, double seconds);

  std::vector<Camera*> cameras_;
  std::vector<Placed> placed_;  // parallel to cameras_
  std::vector<ChaseCamera*> chases_;
  SightLines sight_;
};

}  // namespace terminus
