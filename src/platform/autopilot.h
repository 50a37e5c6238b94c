#pragma once
// Autopilot: drives the VehicleController on its object along a path of waypoints, with
// speed control: it slows for corners, slows below stopSpeed before each marked stop,
// comes to a stand at the last waypoint, and waits while its vehicle is held. Released,
// it drives on at once from where the vehicle stands.
//
// The waypoints come from a WaypointPath, read at their current world positions every
// physics step, so a path may move.
#include <string>

#include "platform/part.h"
#include "platform/refs.h"
#include "platform/vehicle_input.h"
#include "platform/waypoint_path.h"

namespace terminus {

enum class AutopilotState { Driving, SlowingForStop, Held, Finished };

/// What the autopilot sees of its vehicle in one physics step.
struct AutopilotView {
  Vec3 position;             ///< world, m
  Vec3 forward;              ///< world unit vector
  float speedKmh = 0;        ///< along forward
  bool held = false;         ///< the body is kinematic
  float wheelbase = 4;       ///< m between the front and rear axles
  float maxSteerAngle = 35;  ///< degrees at full lock
};

class Autopilot : public Part {
 public:
  PartRef<WaypointPath> path;  ///< the route to drive (valid while the scene lasts)
  Array<int32_t> stops;        ///< waypoint indices of the stops to slow down for
  float cruiseSpeed = 40;      ///< km/h on a straight road
  float cornerSpeed = 15;      ///< km/h through a 90 degree turn (lerped for gentler ones)
  float stopSpeed = 5;         ///< km/h, at most, when passing a marked stop
  float deceleration = 1.5f;   ///< m/s^2 planned when slowing down
  float reachRadius = 3;       ///< m: a waypoint counts as reached this close (on the ground plane)
  float lookahead = 6;         ///< m ahead along the path the steering aims at, plus 0.5 s of travel
  bool loop = false;           ///< after the last waypoint, drive on to the first again
  /// Drive the scene's first active, enabled AutopilotRoute (its WaypointPath and stops),
  /// looked for again whenever the one it drives is hidden; taking a new one starts it from
  /// its first waypoint. Without one it stands, without a fault, until one shows.
  bool followActiveRoute = false;

  AutopilotState state() const { return state_; }
  /// "driving", "slowing for stop N" (N: the stop's waypoint index), "held" or "finished".
  std::string stateText() const;
  /// Index of the waypoint it drives toward; the waypoint count once finished.
  int nextWaypoint() const { return next_; }
  /// Waypoint index of the stop it slows for now, or -1.
  int slowingForStop() const { return state_ == AutopilotState::SlowingForStop ? stopFor_ : -1; }
  /// Waypoints on the path now; 0 without a path.
  int waypointCount() const;
  bool isStop(int i) const;

  /// Drive the path again from its first waypoint.
  void restart();

  /// Engine side, once per physics step of `dt` seconds: the input that follows the path.
  VehicleInput drive(const AutopilotView& view, float dt);

 private:
  /// followActiveRoute: the route to drive now; false when there is none.
  bool takeActiveRoute();
  Vec3 waypoint(int i) const { return path->waypoint(i); }
  int wrap(int i) const;
  float targetSpeed(const AutopilotView& view, int& limitingStop) const;
  Vec3 aimPoint(Vec3 from, float distance) const;
  void advance(Vec3 position);

  const Part* route_ = nullptr;  // the AutopilotRoute adopted, while followActiveRoute
  AutopilotState state_ = AutopilotState::Driving;
  int next_ = 0;
  int stopFor_ = -1;
};

}  // namespace terminus
