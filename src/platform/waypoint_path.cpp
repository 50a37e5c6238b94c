/*
 * Turns the path's points, or its object's children when it has none, into world positions and
 * distances, and answers queries by metres from waypoint 0 along straight legs. measure() keeps
 * these in a cache that the queries share; they bring it up to date before reading it, and it
 * returns early while its source is unchanged. The leg from the last waypoint back to the first
 * counts only for a closed path.
 */
#include "platform/waypoint_path.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene_object.h"

namespace terminus {

int WaypointPath::count() const {
  if (!points.empty()) return points.size();
  return object().childCount();
}

Vec3 WaypointPath::waypoint(int i) const {
  const SceneObject& o = object();
  if (i < 0 || i >= count()) {
    reportContentFault("waypoint " + std::to_string(i) + " of the path on '" + o.path() + "', which has " +
                       std::to_string(count()));
    return o.position();
  }
  measure();
  return world_[size_t(i)];
}

void WaypointPath::measure() const {
  const SceneObject& o = object();
  const bool fromPoints = !points.empty();
  const int n = count();
  // A switch between points and children, or a new count, forces a rebuild before the stamps are
  // compared.
  if (measured_ && fromPoints == fromPoints_ && int(world_.size()) == n) {
    if (!fromPoints && stamp_ == o.childrenPoseStamp()) return;
    if (fromPoints && stamp_ == o.worldPoseStamp() && pointsVersion_ == points.version()) return;
  }
  world_.resize(size_t(n));
  if (fromPoints) {
    // Points in the object's frame share its pose: found once, not once per point.
    Vec3 at;
    Quat turn;
    o.worldPose(at, turn);
    pointsVersion_ = points.version();
    for (int i = 0; i < n; ++i) world_[size_t(i)] = at + turn * points[i];
    stamp_ = o.worldPoseStamp();  // read after the pose: reading it leaves it unmarked
  } else {
    for (int i = 0; i < n; ++i) world_[size_t(i)] = o.children()[size_t(i)]->position();
    stamp_ = o.childrenPoseStamp();
  }
  legs_.resize(size_t(n));
  from0_.resize(size_t(n));
  float total = 0;
  for (int i = 0; i < n; ++i) {
    from0_[size_t(i)] = total;
    // Waypoints at 0, 3 and 7 m on a line give legs 3, 4 and 7 and starts 0, 3 and 7; the closing
    // leg is stored but stays out of the total.
    legs_[size_t(i)] = n > 1 ? distance(world_[size_t(i)], world_[size_t((i + 1) % n)]) : 0;
    if (i + 1 < n) total += legs_[size_t(i)];
  }
  fromPoints_ = fromPoints;
  measured_ = true;
}

float WaypointPath::length(bool closed) const {
  int n = count();
  if (n < 2) return 0;
  measure();
  float open = from0_[size_t(n - 1)];
  return closed ? open + legs_[size_t(n - 1)] : open;
}

float WaypointPath::alongTo(int i) const {
  if (i <= 0 || i >= count()) return 0;
  measure();
  return from0_[size_t(i)];
}

Vec3 WaypointPath::pointAt(float metres, bool closed) const {
  int n = count();
  if (n == 0) return object().position();
  if (n == 1 || !std::isfinite(metres)) return waypoint(0);
  // length() also measures, so the cached arrays read below are current.
  float total = length(closed);
  if (total <= 0) return waypoint(0);
  if (closed) {
    metres = std::fmod(metres, total);
    // fmod keeps the sign: -2 on a 14 m loop becomes 12.
    if (metres < 0) metres += total;
  } else if (metres <= 0) {
    return waypoint(0);
  } else if (metres >= total) {
    return waypoint(n - 1);
  }
  // The leg that holds `metres`: the first whose end lies at or beyond it, skipping legs
  // of no length.
  const int legs = closed ? n : n - 1;
  auto ends = [&](int i) { return i + 1 < n ? from0_[size_t(i + 1)] : from0_[size_t(n - 1)] + legs_[size_t(n - 1)]; };
  int lo = 0, hi = legs;
  // Leg ends never decrease, so halving works: with ends 3, 7 and 14, 5 m falls in leg 1, 2 m into
  // its 4, halfway.
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (ends(mid) < metres) lo = mid + 1;
    else hi = mid;
  }
  for (int i = lo; i < legs; ++i) {
    float leg = legs_[size_t(i)];
    if (leg <= 0) continue;
    float into = std::max(0.0f, metres - from0_[size_t(i)]);
    if (into > leg) into = leg;
    return lerp(world_[size_t(i)], world_[size_t((i + 1) % n)], into / leg);
  }
  return waypoint(closed ? 0 : n - 1);
}

}  // namespace terminus
