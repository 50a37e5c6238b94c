/*
 * Carries an object along a waypoint path by spending each step's distance leg by leg. start()
 * fixes the run's settings and its first phase; advance() then moves through approach, follow and
 * finish, keeping the position as a leg number and a distance along that leg. Legs are numbered in
 * the direction of travel, and pathIndex() maps them to the path's own order, so the same walk
 * serves both directions.
 */
#include "platform/path_mover.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/scene_object.h"

namespace terminus {

namespace {

// Compares bits, not values: 0 and -0 differ, so a write is skipped only when it would store the
// very same rotation.
bool sameBits(Quat a, Quat b) {
  return std::bit_cast<uint32_t>(a.w) == std::bit_cast<uint32_t>(b.w) &&
         std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
         std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}
// Shorter than this, a path has nowhere to go (metres).
constexpr float kMinPathLength = 1e-4f;

}  // namespace

// Ends the current run; the new path is not followed until start() is called.
void PathMover::setPath(PartRef<WaypointPath> p) {
  path = p;
  runPath_ = nullptr;
  phase_ = Phase::Idle;
  placePending_ = false;
}

void PathMover::walkToStartThenFollow() {
  reverse = false;
  setApproach(MoverApproach::Walk);
}

void PathMover::followReversedFromEnd() {
  reverse = true;
  setApproach(MoverApproach::Place);
}

// Direction and approach are copied here, so changing them mid-run waits for the next start; speed
// and faceTravel are read at each step.
void PathMover::start() {
  faultReported_ = false;
  runPath_ = path.get();
  phase_ = Phase::Idle;
  leg_ = 0;
  along_ = 0;
  placePending_ = false;
  reverse_ = reverse;
  approach_ = approach;
  end_ = atEnd;
  if (!runPath_) {
    faultOnce("was started without a path; it stays where it is");
    return;
  }
  if (!pathUsable()) return;
  if (approach_ == MoverApproach::Walk) {
    phase_ = Phase::Approach;
    return;
  }
  phase_ = Phase::Follow;
  // If the object is inactive now, the flag stays set and advance() places it on its first active
  // step.
  placePending_ = true;
  if (activeAndEnabled()) place();
}

int PathMover::waypointCount() const { return runPath_ ? runPath_->count() : 0; }

// A loop has one more leg, from the last waypoint back to the first: four waypoints make four
// legs, otherwise three.
int PathMover::legCount() const {
  int n = waypointCount();
  return looping() ? n : n - 1;
}

int PathMover::pathIndex(int travelIndex) const {
  int n = waypointCount();
  if (n <= 0) return 0;  // a path emptied at run time: waypoint() reports it
  // The second remainder brings negative indices into range: with n = 4, -1 becomes 3 and 4
  // becomes 0.
  int j = ((travelIndex % n) + n) % n;
  return reverse_ ? n - 1 - j : j;
}

Vec3 PathMover::travelPoint(int travelIndex) const { return runPath_->waypoint(pathIndex(travelIndex)); }

bool PathMover::pathUsable() {
  // The negated comparison also rejects a NaN length.
  if (waypointCount() < 2 || !(runPath_->length(looping()) >= kMinPathLength)) {
    faultOnce("follows the path on '" + runPath_->object().path() + "', which has no length; it stays where it is");
    return false;
  }
  return true;
}

// Projects the object onto each leg, clamped to the leg's ends, and keeps the closest; on a tie
// the earlier leg wins. For a leg from x = 0 to 10 and an object at x = 4, z = 3, t is 0.4, the
// distance 3 and along_ 4.
void PathMover::joinNearest() {
  Vec3 here = object().position();
  float best = INFINITY;
  for (int j = 0; j < legCount(); ++j) {
    Vec3 a = travelPoint(j), b = travelPoint(j + 1);
    Vec3 ab = b - a;
    float len2 = dot(ab, ab);
    float t = len2 > 0 ? std::clamp(dot(here - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    float d = distance(here, a + ab * t);
    if (d < best) {
      best = d;
      leg_ = j;
      along_ = t * std::sqrt(len2);
    }
  }
}

void PathMover::place() {
  placePending_ = false;
  if (approach_ == MoverApproach::Join) joinNearest();
  Vec3 a = travelPoint(leg_), b = travelPoint(leg_ + 1);
  float len = distance(a, b);
  moveTo(len > 0 ? lerp(a, b, along_ / len) : a, b - a);
}

void PathMover::moveTo(Vec3 position, Vec3 heading) {
  SceneObject& o = object();
  Vec3 flat{heading.x, 0, heading.z};
  if (faceTravel && length(flat) > 1e-6f) {
    if (!faced_ || std::bit_cast<uint32_t>(flat.x) != std::bit_cast<uint32_t>(facedX_) ||
        std::bit_cast<uint32_t>(flat.z) != std::bit_cast<uint32_t>(facedZ_)) {
      // Yaw 0 faces +Z, hence x before z: heading (1, 0, 0) gives 90 degrees.
      facing_ = Quat::axisAngle(Vec3::up(), std::atan2(flat.x, flat.z) * kRadToDeg);
      facedX_ = flat.x, facedZ_ = flat.z, faced_ = true;
      // Forces the new facing to be written below.
      wrote_ = false;
    }
    const SceneObject* parent = o.parent();
    Quat parentTurn = parent ? parent->rotation() : Quat{};
    // If the parent changed or turned, or other code turned the object, the full pose is written
    // again.
    if (wrote_ && parent == wroteUnder_ && sameBits(parentTurn, wroteParentTurn_) &&
        sameBits(o.localRotation(), wroteLocal_)) {
      o.setPosition(position);  // setPose's position, and the rotation it would store again
      return;
    }
    o.setPose(position, facing_);
    wroteUnder_ = parent, wroteParentTurn_ = parentTurn, wroteLocal_ = o.localRotation(), wrote_ = true;
    return;
  }
  o.setPosition(position);
}

// One flag serves all faults, so only the first in a run is reported; start() clears it.
void PathMover::faultOnce(const std::string& what) {
  if (faultReported_) return;
  faultReported_ = true;
  reportContentFault("PathMover on '" + object().path() + "' " + what);
}

void PathMover::advance(double seconds) {
  if (!running() || !activeAndEnabled()) return;
  if (path.get() != runPath_) {  // given another path by assignment: this run is over
    setPath(path);
    return;
  }
  if (!pathUsable()) return;
  if (placePending_) place();
  if (!std::isfinite(speed)) {
    faultOnce("has a speed that is not a number; it stays where it is");
    return;
  }
  // A negative product, or NaN seconds, becomes 0, so the object never backs up.
  float d = float(std::max(0.0, double(speed) * seconds));
  if (!(d > 0)) return;

  if (phase_ == Phase::Approach) {
    Vec3 here = object().position();
    Vec3 to = travelPoint(0) - here;
    float gap = length(to);
    if (d < gap) {
      moveTo(here + to * (d / gap), to);
      return;
    }
    // What is left after reaching the start is spent on the path in the same step: a gap of 2 and
    // a step of 5 leave 3.
    d -= gap;
    phase_ = Phase::Follow;
    leg_ = 0;
    along_ = 0;
  }

  // Whole laps of a loop change nothing; dropping them bounds the walk below.
  if (looping()) d = std::fmod(d, runPath_->length(true));
  // With legs of 3 and 4, along_ at 2 and d = 3, the first leg takes 1 and the object stops 2 into
  // the second. The strict d < rest also keeps a zero-length leg from being divided by.
  for (;;) {
    Vec3 a = travelPoint(leg_), b = travelPoint(leg_ + 1);
    float len = distance(a, b);
    along_ = std::min(along_, len);  // the path may have changed shape since the last step
    float rest = len - along_;
    if (d < rest) {
      along_ += d;
      moveTo(lerp(a, b, along_ / len), b - a);
      return;
    }
    d -= rest;
    along_ = 0;
    if (++leg_ < legCount()) continue;
    if (looping()) {
      leg_ = 0;
      continue;
    }
    // Stays at the end of the last leg, so distanceAlong() reports the full length; leftover
    // distance is dropped.
    leg_ = legCount() - 1;
    along_ = len;
    phase_ = Phase::Finished;
    moveTo(b, b - a);
    return;
  }
}

float PathMover::distanceAlong() const {
  if (!runPath_ || phase_ == Phase::Idle || phase_ == Phase::Approach || waypointCount() < 2) return 0;
  // Forward, the legs behind are the path's own kept sum (the same legs added in the same
  // order); backward they run the other way round the path.
  if (!reverse_ && leg_ < waypointCount()) return runPath_->alongTo(leg_) + along_;
  float total = 0;
  for (int j = 0; j < leg_; ++j) total += distance(travelPoint(j), travelPoint(j + 1));
  return total + along_;
}

// The waypoint being headed for, in the path's own order: reversed over four waypoints, leg 0
// heads for index 2.
int PathMover::waypointIndex() const {
  if (!runPath_ || waypointCount() == 0) return -1;
  switch (phase_) {
    case Phase::Idle: return -1;
    case Phase::Approach: return pathIndex(0);
    case Phase::Follow: return pathIndex(leg_ + 1);
    case Phase::Finished: return pathIndex(waypointCount() - 1);
  }
  return -1;
}

}  // namespace terminus
