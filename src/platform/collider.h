#pragma once
// Collider: the base of every part that takes part in collision or overlap tests
// (BoxCollider, TriggerVolume). Scripts receive the other side of a trigger event as a
// Collider and read its object's name and tag.
#include "platform/part.h"

namespace terminus {

/// What a collider is, for the fixed table of which layers collide.
enum class Layer : int { Ground = 0, Vehicle = 1, Traffic = 2, Passenger = 3, Prop = 4 };

class Collider : public Part {
 public:
  /// Trigger volumes report overlaps and never collide.
  virtual bool isTrigger() const { return false; }

  Layer layer = Layer::Prop;
};

}  // namespace terminus
