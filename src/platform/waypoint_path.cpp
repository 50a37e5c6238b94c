/*
 * Measures a waypoint list and finds places along it, from stored local points when there are any
 * and from child objects otherwise. count() picks the source, waypoint() turns one index into a
 * world position, and length() and pointAt() walk the legs between neighbours. Nothing is kept
 * between calls, so a result holds only for the path's pose at that moment.
 */
#include "platform/waypoint_path.h"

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
  // Only rotation and position apply: the object's scale does not stretch stored points.
  if (!points.empty()) return o.position() + o.rotation() * points[i];
  return o.children()[size_t(i)]->position();
}

float WaypointPath::length(bool closed) const {
  int n = count();
  if (n < 2) return 0;
  // Points in the object's frame share its pose: found once, not once per point.
  Vec3 at;
  Quat turn;
  if (!points.empty()) object().worldPose(at, turn);
  auto point = [&](int i) { return points.empty() ? waypoint(i) : at + turn * points[i]; };
  float total = 0;
  Vec3 first = point(0), prev = first;
  for (int i = 1; i < n; ++i) {
    Vec3 p = point(i);
    total += distance(prev, p);
    prev = p;
  }
  if (closed) total += distance(prev, first);
  return total;
}

Vec3 WaypointPath::pointAt(float metres, bool closed) const {
  int n = count();
  if (n == 0) return object().position();
  // A non-finite distance gives waypoint 0, even positive infinity on an open path, and so never
  // reaches fmod or the leg search.
  if (n == 1 || !std::isfinite(metres)) return waypoint(0);
  float total = length(closed);
  if (total <= 0) return waypoint(0);
  if (closed) {
    metres = std::fmod(metres, total);
    // fmod keeps the sign of its first argument: on a 10 m loop, -3 stays -3 and becomes 7 here.
    if (metres < 0) metres += total;
  } else if (metres <= 0) {
    return waypoint(0);
  } else if (metres >= total) {
    return waypoint(n - 1);
  }
  Vec3 at;
  Quat turn;
  if (!points.empty()) object().worldPose(at, turn);
  auto point = [&](int i) { return points.empty() ? waypoint(i) : at + turn * points[i]; };
  int legs = closed ? n : n - 1;
  for (int i = 0; i < legs; ++i) {
    Vec3 a = point(i), b = point((i + 1) % n);
    float leg = distance(a, b);
    // Skipping zero-length legs also avoids dividing by zero. With legs of 4 and 6 m, 7 m leaves 3
    // for the second leg, halfway along it.
    if (metres <= leg && leg > 0) return lerp(a, b, metres / leg);
    metres -= leg;
  }
  // Rounding in the repeated subtraction can leave a remainder past the last leg; the path's end
  // answers then.
  return waypoint(closed ? 0 : n - 1);
}

}  // namespace terminus
