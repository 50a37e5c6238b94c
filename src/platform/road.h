#pragma once
// Road: a flat strip of road laid along a line of points, with kerbs and a dashed centre
// line, for the windowed backend to draw (headless runs ignore it; the wheels meet the
// ground colliders under it, not the strip). The line is the `path`'s waypoints where
// they stand when the scene starts, or else `points` in the road object's own frame. The
// strip is built once per scene and then drawn where its object is.
//
// The surface lies `width` wide across the line and follows the points' heights; put the
// points a few centimetres above the ground so the two never flicker through each other.
#include "platform/assets.h"
#include "platform/math.h"
#include "platform/part.h"
#include "platform/refs.h"
#include "platform/waypoint_path.h"

namespace terminus {

class Road : public Part {
 public:
  PartRef<WaypointPath> path;      ///< the line to follow; null: `points`
  Array<Vec3> points;              ///< m, in the road object's frame, when there is no path
  bool closed = false;             ///< joins the last point back to the first (a circuit)
  float width = 7;                 ///< m from kerb to kerb, above 0
  AssetRef<Material> material;     ///< the surface; null: asphalt grey
  Vec3 color{1, 1, 1};             ///< tint over the material
  float kerbWidth = 0.3f;          ///< m on each side, 0 or more; 0: no kerbs
  Vec3 kerbColor{0.80f, 0.80f, 0.78f};
  bool centreLine = true;          ///< a dashed line down the middle
  Vec3 lineColor{0.96f, 0.94f, 0.86f};
};

}  // namespace terminus
