#pragma once
// PathMover: carries its object along a WaypointPath at `speed` metres per second of game
// time, reading the path's waypoints live, so a path that moves (carried by the bus)
// carries the follower with it.
//
// Contract, in the words the route and traffic scripts rely on:
//   - Setting `path` or enabling the mover never starts it; only start() does (or
//     `autoStart`, once, as the scene starts). start()
//     begins a fresh run from the approach below; a run ends at the path's end ("stop"),
//     never ("loop"), or when the mover is given another path.
//   - A disabled mover, or one on an inactive object, does not move its object and keeps
//     its place on the path; enabled and active again, it goes on from there.
//   - Speed may change at any time; 0 holds the object where it is without losing its
//     place. Negative speeds count as 0.
//   - Movers whose object carries a RigidBody advance in the physics step (before bodies
//     are synced), all others once per frame after the scripts (the MoverKit drives both).
//   - No path, or a path without length, is a content fault (logged once); the mover then
//     stays still.
#include <optional>
#include <string>
#include <string_view>

#include "platform/part.h"
#include "platform/refs.h"
#include "platform/waypoint_path.h"

namespace terminus {

/// How start() brings the object onto its path ("first waypoint" is in the direction of travel).
enum class MoverApproach {
  Join,   ///< "join": onto the nearest point of the path, then on from there
  Walk,   ///< "walk": straight from where it stands to the first waypoint, then along the path
  Place,  ///< "place": directly on the first waypoint
};
/// What the mover does at the path's last waypoint.
enum class MoverEnd {
  Stop,  ///< "stop": stays on the last waypoint; finished() becomes true
  Loop,  ///< "loop": drives the leg from the last waypoint back to the first and round again
};


class PathMover : public Part {
 public:
  PartRef<WaypointPath> path;     ///< the path the next start() follows (valid while the scene lasts)
  float speed = 5;                ///< metres per second of game time; 0 holds the object in place
  bool reverse = false;           ///< follow from the last waypoint to the first
  MoverApproach approach = MoverApproach::Join;
  MoverEnd atEnd = MoverEnd::Stop;
  bool faceTravel = true;         ///< turn to face the way it moves (yaw only, stays upright)
  bool autoStart = false;         ///< start() by itself when the scene starts (walkers that need no script)

  /// Gives the mover a path to follow at the next start(); ends the current run, if any.
  void setPath(PartRef<WaypointPath> p);
  /// Begins a run on `path` now: places the object as the approach says (at once when the
  /// mover is enabled and its object active, otherwise when it next may move).
  void start();

  // The two ways the route sends passengers; both take effect at the next start().
  /// Forward, walking first from where the object stands to waypoint 0.
  void walkToStartThenFollow();
  /// Backward from the last waypoint to the first, starting directly on the last one.
  void followReversedFromEnd();

  void setApproach(MoverApproach a) { approach = a; }
  void setAtEnd(MoverEnd e) { atEnd = e; }

  // -- progress -------------------------------------------------------------------------
  /// Started and not yet at the end (whether or not it may move this frame).
  bool running() const { return phase_ == Phase::Approach || phase_ == Phase::Follow; }
  /// Reached the last waypoint of a "stop" path.
  bool finished() const { return phase_ == Phase::Finished; }
  /// Walking from where it stood to the path's first waypoint.
  bool approaching() const { return phase_ == Phase::Approach; }
  /// Metres along the path in the direction of travel (0 before and while approaching).
  float distanceAlong() const;
  /// Path index of the waypoint it heads for (the last one once finished); -1 with no run.
  int waypointIndex() const;
  /// The path of the current run; null before start() or after the path changed.
  const WaypointPath* runPath() const { return runPath_; }

  // -- engine side (MoverKit) -----------------------------------------------------------
  /// Moves along by `seconds` of game time, if enabled, active and running.
  void advance(double seconds);

 private:
  enum class Phase { Idle, Approach, Follow, Finished };

  int waypointCount() const;
  int legCount() const;
  int pathIndex(int travelIndex) const;
  Vec3 travelPoint(int travelIndex) const;
  bool looping() const { return end_ == MoverEnd::Loop; }
  bool pathUsable();
  void joinNearest();
  void place();
  void moveTo(Vec3 position, Vec3 heading);
  void faultOnce(const std::string& what);

  WaypointPath* runPath_ = nullptr;
  Phase phase_ = Phase::Idle;
  MoverApproach approach_ = MoverApproach::Join;
  MoverEnd end_ = MoverEnd::Stop;
  bool reverse_ = false;  // as it was at start()
  int leg_ = 0;           // leg from travel waypoint leg_ to leg_ + 1
  float along_ = 0;       // metres into that leg
  bool placePending_ = false;
  bool faultReported_ = false;
  // The facing worked out for the last heading: along a straight leg it is the same every
  // frame (the heading's bits, and so the arctangent and the turn's sine and cosine).
  float facedX_ = 0, facedZ_ = 0;
  Quat facing_{};
  bool faced_ = false;
  // What the last setPose of that facing met and left: the parent and its world rotation,
  // and the local rotation it stored. While all three hold, setPose would store the same
  // local rotation again, so only the position is written.
  const SceneObject* wroteUnder_ = nullptr;
  Quat wroteParentTurn_{};
  Quat wroteLocal_{};
  bool wrote_ = false;
};

}  // namespace terminus
