#pragma once
// TriggerVolume: a box or sphere that reports overlaps and never collides. After every
// physics step the scripts on its object get onVolumeEnter / onVolumeStay / onVolumeExit
// with the collider on the other side; the scripts on that collider's object (and on the
// object of the body it belongs to) get the same events with this volume as `other`.
// Volumes never report other volumes, nor colliders of the body they belong to.
//
// A disabled volume, or one on a hidden object, leaves the world: its overlaps end and
// the exits are reported at the next physics step to whichever side is still active.
#include <string>
#include <vector>

#include "platform/collider.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics_link.h"

namespace terminus {

class TriggerVolume : public Collider {
 public:
  bool isTrigger() const override { return true; }

  enum class Shape { Box, Sphere };
  Shape shape = Shape::Box;  ///< "box" or "sphere" in a scene
  Vec3 size{1, 1, 1};         ///< box: m, full extents along the object's axes, times localScale
  float radius = 0.5f;        ///< sphere: m, times the largest localScale component
  Vec3 centre{};              ///< m, the middle in the object's frame, times localScale

  bool isSphere() const { return shape == Shape::Sphere; }
  /// Change the volume at run time; bad values are a content fault and change nothing.
  void setSize(Vec3 metres);
  void setRadius(float metres);
  void setCentre(Vec3 metres);

  /// Colliders inside at the last physics step, by handle, in scene order. Valid until
  /// the next physics step.
  const std::vector<Handle>& overlaps() const { return overlaps_; }
  int overlapCount() const { return int(overlaps_.size()); }
  /// Names of the objects whose colliders are inside, each once, in scene order, joined
  /// by ", ".
  std::string overlappingNames() const;

  PhysicsBinding physics;  ///< engine only
  /// Engine only: the trigger system's record of what is inside.
  void setOverlaps(std::vector<Handle> colliders) { overlaps_ = std::move(colliders); }

 protected:
  void onEnabledChanged() override;
  void onActivityChanged() override;
  void onPoseWritten() override;

 private:
  std::vector<Handle> overlaps_;
};

}  // namespace terminus
