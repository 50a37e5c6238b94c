#pragma once
// WaypointPath: an ordered list of waypoints on a scene object, for PathMovers to follow.
//
// The waypoints are the object's children, in child order, read at their current world
// positions every time someone asks; or, when `points` is filled, those points in the
// path object's local space. Either way a path carried by a moving object (the bus's
// passenger paths) moves with it, and a mover following it is carried along.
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
};

}  // namespace terminus
