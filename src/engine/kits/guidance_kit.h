#pragma once
// GuidanceKit: where the player should drive next, worked out at step 8 of every frame
// from the scene's GuideMarker parts (platform/guide_marker.h). It changes nothing in the
// scene; the windowed backend draws what it finds and the playtests and the attract demo
// read it.
//
//   player    the first active object tagged "Player" that carries a RigidBody
//   target    the active, enabled marker with the lowest order, the nearest to the player
//             among equals (the first in scene order without a player)
//   arrival   while the player's body is held (kinematic): the marker it was held at, the
//             one hidden within kPassedWindow seconds before the hold began (a stop hides
//             its trigger as the bus enters it), else the nearest within kArrivalRadius
//   departure for kDepartureSeconds of unscaled time after the player is released
//   the road  the first active, enabled AutopilotRoute of the scene (with its WaypointPath):
//             the arrow points along it, like a navigation device, at the point aimAhead()
//             metres on from where the player is, never past the target; the distance is
//             counted along it. A target more than kRouteReach from the route, one the
//             player has left behind on it, or a player more than kRouteReach off it get
//             the straight line, as in a scene without a route. The route's points are
//             read when it is taken (routes stand still).
//
// Left and right are the screen's: the camera shows +x to the right of a player facing +z
// (the world is +X right, +Y up, +Z forward), and a positive bearing is to the right.
//
// Seconds here are unscaled: a text stays up as long in slow motion as at full speed.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/kit.h"
#include "platform/part.h"
#include "platform/math.h"

namespace terminus {

class GuideMarker;
class RigidBody;
class WaypointPath;
class SceneObject;

/// What happened to a marker, for the attract demo's story.
struct GuideEvent {
  enum class Kind {
    Passed,  ///< hidden without the player being held there (a checkpoint)
    Served,  ///< the player was held there and has driven on (a bus stop)
  };
  Kind kind = Kind::Passed;
  std::string label;        ///< the marker's label, or its object's name when it has none
  double heldSeconds = 0;   ///< Served: unscaled seconds the player stood
};

class GuidanceKit : public Kit {
 public:
  static constexpr float kArrivalRadius = 30;       ///< m
  static constexpr double kPassedWindow = 3;        ///< s
  static constexpr double kDepartureSeconds = 3;    ///< s
  static constexpr float kRouteReach = 30;          ///< m from the route a target may stand
  static constexpr float kAimNear = 5;              ///< m ahead along the route, standing
  static constexpr float kAimSeconds = 1;           ///< s of travel added to that when moving

  /// Metres along the route ahead of the player that the arrow points at, at `speed` m/s:
  /// farther at speed, so a turn shows on the arrow before the player is in it.
  static float aimAhead(float speed) { return kAimNear + kAimSeconds * (speed > 0 ? speed : 0); }

  enum class Banner { None, Arrival, Departure };

  void sceneStarted(Scene& scene) override;
  void frameUpdate(Scene& scene, const GameClock& clock) override;
  void sceneEnding(Scene& scene) override;

  /// The player's vehicle now, or null (menus).
  const SceneObject* player() const { return player_; }
  /// The marker the arrow points at, or null; valid until the next frame's update.
  const GuideMarker* target() const { return target_; }
  /// Metres to the target on the ground plane, along the route while the arrow follows it;
  /// and degrees from the player's heading to the arrow's point (positive to the right on
  /// the screen, -180 to 180). 0 without both.
  float distance() const { return distance_; }
  float bearing() const { return bearing_; }
  /// The world point the arrow points at: on the route, or the target's own position.
  Vec3 aim() const { return aim_; }
  /// The arrow follows the route now (false: the straight line to the target).
  bool alongRoute() const { return alongRoute_; }
  /// The text to show now (the marker's arrival or departure text), and the stop's label.
  Banner banner() const { return banner_; }
  const std::string& bannerText() const { return bannerText_; }
  const std::string& bannerLabel() const { return bannerLabel_; }

  /// Checkpoints passed since the scene started (the Passed events, whether taken or not).
  size_t passedCount() const { return passedCount_; }

  /// Events since the last call, oldest first.
  std::vector<GuideEvent> takeEvents();

 private:
  struct Tracked {
    GuideMarker* marker;
    bool wasActive;
  };
  void findPlayer();
  void findRoute();
  /// Points the arrow: along the route when there is one that leads to the target.
  void aimAtTarget();
  void updateStops(double now);
  std::string labelOf(const GuideMarker& m) const;

  size_t passedCount_ = 0;
  std::vector<Tracked> markers_;
  std::vector<SceneObject*> bodies_;  // objects carrying a RigidBody, in scene order
  SceneObject* player_ = nullptr;
  RigidBody* playerBody_ = nullptr;
  GuideMarker* target_ = nullptr;
  float distance_ = 0, bearing_ = 0;
  Vec3 aim_{};
  bool alongRoute_ = false;

  // The road: the routes of the scene, the one followed now as world points on the ground
  // plane (read when it is taken: routes stand still), and the player's metres along it.
  struct RouteSource {
    const Part* route;
    const WaypointPath* path;
  };
  std::vector<RouteSource> routes_;
  const Part* route_ = nullptr;
  std::vector<Vec3> road_;
  std::vector<float> roadS_;  // metres along the route at each point
  float playerS_ = -1;         // -1: not placed on this route yet

  // Stops, in unscaled seconds since the scene started.
  double now_ = 0;
  bool held_ = false;
  double heldSince_ = 0;
  GuideMarker* heldAt_ = nullptr;       // the marker of the current or last hold
  GuideMarker* lastPassed_ = nullptr;   // hidden lately, waiting for a hold
  double passedAt_ = 0;
  double releasedAt_ = -1;
  Banner banner_ = Banner::None;
  std::string bannerText_, bannerLabel_;
  std::vector<GuideEvent> events_;
};

}  // namespace terminus
