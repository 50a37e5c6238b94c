#pragma once
// AutopilotRoute: a route that an Autopilot with `followActiveRoute` adopts while it is the
// first active, enabled route of the scene. A level keeps its route inside its own object
// tree, so showing a level gives the player's vehicle that level's route: the attract demo
// and the content tests drive every level without knowing its layout.
//
// It sits on an object with the WaypointPath it names the stops of.
#include "platform/part.h"
#include "platform/refs.h"

namespace terminus {

class AutopilotRoute : public Part {
 public:
  Array<int32_t> stops;     ///< waypoint indices of the path's stops, to slow down for
  float cruiseSpeed = 0;    ///< km/h on a straight road; 0 keeps the autopilot's own
};

}  // namespace terminus
