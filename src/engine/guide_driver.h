#pragma once
// GuideDriver: drives the player's vehicle the way a person at the screen would, from what
// the screen and the seat give: the guidance arrow's bearing and the distance under it, the
// stop banners, the speed, and whether the wheels are on the ground. It never reads the
// route's points or the scene's objects, so a level it finishes is a level a player can
// follow.
//
//   - It steers toward the arrow. The arrow points aimAhead(speed) metres along the road
//     (engine/kits/guidance_kit.h), so the bearing tells how sharply the road bends there:
//     it slows for the bend the arrow shows, keeping the sideways pull under `grip`. A bus
//     turns in late (`turnInLate`), so its long body keeps off the kerb at a corner.
//   - With `stopsAtTargets` (the bus) it slows as the distance runs down and creeps into
//     the stop's bay, then stands while the vehicle is held or the arrival banner shows.
//   - Behind it (the arrow past `turnBackDegrees`): it slows and turns round on full lock.
//     But a gate it drives through (not a stop) falls behind as it passes: from a few
//     metres short of it the driver holds its course for `throughMetres`, until the arrow
//     names another target.
//   - Stuck (pedal down, standing for `stuckSeconds`): it backs off for `reverseSeconds`
//     on the opposite lock, so the nose swings toward the arrow, then drives `detourMetres`
//     round the obstacle with the arrow held off to one side (`detourDegrees` at first,
//     wider when it is stuck again soon after, the other side after two tries), and then
//     follows the arrow again.
//   - In the air (no wheel on the ground): it lets go of the pedals and the wheel.
//
// Seconds are game seconds: it drives one frame at a time, as the frame's clock runs.
#include <string>

#include "platform/vehicle_input.h"

namespace terminus {

class GuidanceKit;
class VehicleController;

/// What the driver is given in one frame.
struct GuideSight {
  bool hasTarget = false;  ///< an arrow is shown
  std::string label;       ///< what it names
  float bearing = 0;       ///< degrees, positive to the right
  float distance = 0;      ///< metres shown under the arrow
  bool arrival = false;    ///< the arrival banner is up ("Passengers are boarding")
  bool held = false;       ///< the vehicle does not answer its pedals (a stop holds it)
  float speedKmh = 0;      ///< along the vehicle's heading; negative backing up
  int wheelsOnGround = 0;
};

class GuideDriver {
 public:
  /// How this driver drives; bus() and jeep() are the two the game needs.
  struct Manner {
    float cruiseKmh = 40;        ///< on a straight road
    float grip = 2;              ///< m/s^2 of sideways pull it accepts in a bend
    float slowest = 10;          ///< km/h: it never slows below this for a bend
    float wheelbase = 5.5f;      ///< m, as the driver judges the vehicle
    float maxSteerDegrees = 35;  ///< front wheels at full lock
    /// 1 steers for the circle through the arrow's point; more steers as for a point that
    /// much farther, as a long vehicle turns in late so as not to cut the corner.
    float turnInLate = 1;
    bool stopsAtTargets = false; ///< every target is a stop to pull into
    float stopBraking = 1.2f;    ///< m/s^2 planned when pulling into a stop
    float creepKmh = 7;          ///< into the bay
    float turnBackDegrees = 110;
    float throughMetres = 30;
    float stuckSeconds = 1.5f;
    float reverseSeconds = 2.2f;
    float detourMetres = 10;
    float detourDegrees = 35;   ///< the first try; wider on the tries after, to 85
    float detourKmh = 15;
    float streakSeconds = 25;   ///< stuck again within this counts as the same obstacle
  };
  static Manner bus();
  static Manner jeep();

  explicit GuideDriver(Manner manner) : manner_(manner) {}

  /// The pedals and wheel for this frame of `dt` game seconds.
  VehicleInput decide(const GuideSight& sight, float dt);

  /// What the screen shows now, read from the guidance and the vehicle's own dashboard.
  static GuideSight look(const GuidanceKit& guidance, const VehicleController& vehicle);
  /// One frame at the wheel: writes the vehicle's code input (take the wheel first).
  void drive(const GuidanceKit& guidance, VehicleController& vehicle, float dt);
  /// The vehicle answers to this driver from now on (not the keys, not an autopilot).
  static void takeWheel(VehicleController& vehicle);

  /// "driving", "pulling in", "waiting", "turning round", "backing off", "going round",
  /// "airborne", "idle".
  std::string doing() const { return doing_; }
  /// Times it backed off after being stuck.
  int recoveries() const { return recoveries_; }

 private:
  Manner manner_;
  std::string doing_ = "idle";
  float stuckFor_ = 0;     // s standing with the pedal down
  float backingFor_ = -1;  // s left backing off; -1 not
  float backSteer_ = 0;
  float detourLeft_ = 0;   // m still to drive round the obstacle
  float throughLeft_ = 0;  // m still to hold the course through a gate
  std::string label_;      // the target named last frame
  float detourSide_ = 0;   // +1 round its right, -1 round its left
  float sinceStuck_ = 1e9f;
  int streak_ = 0;         // tries at the same obstacle
  int recoveries_ = 0;
};

}  // namespace terminus
