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
//
// Seconds here are unscaled: a text stays up as long in slow motion as at full speed.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/kit.h"
#include "platform/math.h"

namespace terminus {

class GuideMarker;
class RigidBody;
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

  enum class Banner { None, Arrival, Departure };

  void sceneStarted(Scene& scene) override;
  void frameUpdate(Scene& scene, const GameClock& clock) override;
  void sceneEnding(Scene& scene) override;

  /// The player's vehicle now, or null (menus).
  const SceneObject* player() const { return player_; }
  /// The marker the arrow points at, or null; valid until the next frame's update.
  const GuideMarker* target() const { return target_; }
  /// From the player to the target on the ground plane: metres, and degrees from the
  /// player's heading (positive to the right, -180 to 180). 0 without both.
  float distance() const { return distance_; }
  float bearing() const { return bearing_; }
  /// The text to show now (the marker's arrival or departure text), and the stop's label.
  Banner banner() const { return banner_; }
  const std::string& bannerText() const { return bannerText_; }
  const std::string& bannerLabel() const { return bannerLabel_; }

  /// Events since the last call, oldest first.
  std::vector<GuideEvent> takeEvents();

 private:
  struct Tracked {
    GuideMarker* marker;
    bool wasActive;
  };
  void findPlayer();
  void updateStops(double now);
  std::string labelOf(const GuideMarker& m) const;

  std::vector<Tracked> markers_;
  std::vector<SceneObject*> bodies_;  // objects carrying a RigidBody, in scene order
  SceneObject* player_ = nullptr;
  RigidBody* playerBody_ = nullptr;
  GuideMarker* target_ = nullptr;
  float distance_ = 0, bearing_ = 0;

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
