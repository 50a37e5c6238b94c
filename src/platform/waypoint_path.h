#pragma once
// WaypointPath: an ordered list of waypoints on a scene object, for PathMovers to follow.
//
// The waypoints are the object's children, in child order, at their current world
// positions; or, when `points` is filled, those points in the path object's local space.
// Either way a path carried by a moving object (the bus's passenger paths) moves with it,
// and a mover following it is carried along.
//
// The world points, the legs' lengths and the lengths from waypoint 0 are kept, and made
// again only when a waypoint's world pose may have changed: the children's pose stamp on
// the path object, or the object's own stamp and the version of `points` (any non-const
// access to them; a reference to an element kept and written later goes unseen).
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/part.h"
#include "platform/refs.h"

namespace terminus {

class WaypointPath : public Part {
 public:
  /// Waypoints in the path object's local space (metres); empty: the children are the waypoints.
  Array<Vec3> points;

  /// Number of waypoints now.
  int count() const;
  /// World position of waypoint i (0-based); outside 0..count-1 it is a content fault and
  /// gives the path object's own position.
  Vec3 waypoint(int i) const;
  /// Length in metres through the waypoints in order; `closed` adds the leg from the last
  /// waypoint back to the first.
  float length(bool closed = false) const;
  /// World point `metres` along the path from waypoint 0, clamped to the path's ends (on a
  /// closed path it wraps round). A path without waypoints gives its object's position.
  Vec3 pointAt(float metres, bool closed = false) const;
  /// Metres along the open path from waypoint 0 to waypoint i (0 <= i < count()): the legs
  /// before it summed in order, from the kept measure.
  float alongTo(int i) const;

 private:
  /// Makes the kept measure again if a waypoint may have moved since it was made.
  void measure() const;

  mutable std::vector<Vec3> world_;       // the waypoints in world space
  mutable std::vector<float> legs_;       // legs_[i]: waypoint i to i + 1 (the last: back to 0)
  mutable std::vector<float> from0_;      // from0_[i]: along the open path to waypoint i
  mutable uint64_t pointsVersion_ = 0;    // `points` as measured
  mutable uint32_t stamp_ = 0;
  mutable bool fromPoints_ = false;
  mutable bool measured_ = false;
};

}  // namespace terminus
