#pragma once
// ChaseCamera: keeps its own object (the camera rig) behind and above a target, looking at
// it. It moves only the rig; the Camera itself sits on a child of the rig, so a script that
// moves that camera (the bus's completion orbit) never fights the chase.
//
// Every frame after the scripts (step 8), in scaled game time: the rig's heading turns
// towards the target's heading and its height eases towards the target's height plus
// `height`, each closing a fraction 1 - e^(-damping x dt) of the gap; the rig then stands
// `distance` metres behind the target along that heading and looks at the point
// `lookHeight` above the target. The heading and height it starts from are the rig's own,
// so a script that copies the target's pose to the rig starts the chase there. At time
// scale 0 it stands still; with no target it does nothing.
//
// With `target` left empty and `targetTag` set, it follows the first active object with
// that tag, found again whenever the one it follows is hidden: a level that switches on
// one of several vehicles gets a camera behind the one it chose.
//
// Always in view: where static scenery (a wall, a house, a gate, the hill) stands between
// the target and that place, the rig moves in along the line from the point it looks at to
// that place, at once, and eases back out (`returnDamping`) when the way is clear. It
// stands no higher than looking down `maxPitch` degrees at that point allows, so the top of
// the view keeps the horizon, and at least kGroundClearance above the ground under it
// (which wins on a steep hill behind). Where a hill ahead would fill the view, it tilts up
// a little (kMostTilt at most), so the sky or the distance stays at the top of the view;
// where something close (a finish gate's banner, a branch) would cover the top of the view,
// it moves in past it. The heading and height it eases are
// its own, kept apart from where it stands; a script that moves the rig restarts the chase
// from there.
#include <string>

#include "platform/part.h"
#include "platform/refs.h"

namespace terminus {

class ChaseCamera : public Part {
 public:
  ObjectRef target;             ///< what to follow (valid while the scene lasts)
  std::string targetTag;        ///< without a target: follow the first active object with this tag
  float distance = 8;           ///< metres behind the target, along the ground
  float height = 4;             ///< metres above the target (at most what maxPitch allows)
  float lookHeight = 1;         ///< metres above the target's origin that the rig looks at
  float headingDamping = 3;     ///< per second; 0 keeps the rig's heading
  float heightDamping = 2;      ///< per second; 0 keeps the rig's height
  float maxPitch = 20;          ///< degrees below the horizontal it looks at most, 0 to 89
  float returnDamping = 2;      ///< per second: how fast it eases back out once scenery is passed

  /// Metres the rig keeps above the ground under it.
  static constexpr float kGroundClearance = 1.0f;
  /// Radius of the ball the rig sweeps towards its place, m (its near clip's reach).
  static constexpr float kViewRadius = 0.4f;
  /// Keeping the horizon: the lines kTopOfView degrees above where the rig looks (the top
  /// tenth of a 60 degree view), in the middle and to both sides, should reach
  /// kHorizonReach metres before meeting the ground;
  /// where it does not, the rig tilts up, by at most kMostTilt degrees (the target stays in
  /// the lower half of the view).
  static constexpr float kTopOfView = 22;
  static constexpr float kHorizonReach = 80;
  static constexpr float kMostTilt = 20;
  /// ...and never so far that the target's middle sits more than this many degrees below the
  /// middle of the view (its body stays inside a 60 degree view).
  static constexpr float kMostBelow = 20;
  /// Where the tilt is held back by that, the rig looks flatter instead: its pitch comes
  /// down by up to kLowering degrees a second, to no flatter than kFlattest degrees.
  static constexpr float kLowering = 10;
  static constexpr float kFlattest = 5;
  /// The lines towards the sides of the view's top lean this far aside (tan of ~35 degrees).
  static constexpr float kTopAside = 0.7f;
  /// Nothing within this many metres may cover the top of the view (a gate's banner just in
  /// front): the rig moves in past it.
  static constexpr float kNearView = 8;

  void setTarget(SceneObject& o) { target = o; }
  void setDistance(float metres) { distance = metres; }
  void setHeight(float metres) { height = metres; }

  /// Engine only: the object found by `targetTag` (valid while the scene lasts).
  ObjectRef tagged;
  /// Engine only: the chase's own heading (degrees) and height (m), how far out along its
  /// line it stands (0 at the look point, 1 at its full distance), its tilt up and how much
  /// flatter than maxPitch it looks (degrees, towards the horizon), and the rig's pose
  /// version after the chase last moved it (any other value: someone else moved it).
  struct State {
    float heading = 0, y = 0, reach = 1, tilt = 0, lowered = 0;
    uint64_t written = 0;
    bool started = false;
  } state;
};

}  // namespace terminus
