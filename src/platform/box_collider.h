#pragma once
// BoxCollider: a solid box on its object. On an object with a RigidBody (or below one, on
// a descendant without a body of its own) it is part of that body's shape; elsewhere it
// is static geometry that follows its object before every physics step (roads, ground
// boxes with layer Ground, walls, props). Trigger volumes see it whatever its layer.
//
// A disabled collider, or one on a hidden object, leaves the world and every volume it
// was in (they report the exit at the next physics step). The layer (Collider::layer) is
// read when the scene starts; a body collides as its main collider's layer (the first
// collider on the body's own object).
#include "platform/collider.h"
#include "platform/math.h"
#include "platform/physics_link.h"

namespace terminus {

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};  ///< m, full extents along the object's axes, times its localScale
  Vec3 centre{};       ///< m, the box's middle in the object's frame, times its localScale

  /// Change the box at run time (a plain field write is seen when the object next moves).
  /// Non-finite or negative values are a content fault and leave the box as it was.
  void setSize(Vec3 metres);
  void setCentre(Vec3 metres);

  PhysicsBinding physics;  ///< engine only

 protected:
  void onEnabledChanged() override;
  void onActivityChanged() override;
  void onPoseWritten() override;
};

}  // namespace terminus
