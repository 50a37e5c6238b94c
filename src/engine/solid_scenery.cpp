/*
 * Checks a built scene for scenery that vehicles would meet wrongly and writes each finding to a
 * RuleReport. One check looks for shapes drawn at vehicle height whose middle lies in no collider,
 * the other for parked cars that lack a collider, stand on a bus route or stand in a stop. Both
 * first gather what they need in one pass over the scene and only then compare, so the order of
 * objects does not matter. Colliders, drawn shapes and trigger volumes are all reduced to upright
 * world boxes by worldBox, which makes the comparisons simple range tests.
 */
#include "engine/solid_scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/autopilot_route.h"
#include "platform/box_collider.h"
#include "platform/guide_marker.h"
#include "platform/path_mover.h"
#include "platform/renderer.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/static_geometry.h"
#include "platform/trigger_volume.h"
#include "platform/waypoint_path.h"

namespace terminus {

namespace {

constexpr float kBandLow = 0.35f;  // m over the ground: below this, a bumper passes over
constexpr float kBandHigh = 3.0f;  // m: the tallest vehicle's roof
constexpr float kSlack = 0.15f;    // m a covered middle may lie outside its collider
constexpr float kClimbed = 0.25f;  // m: a thing no taller than this (a kerb, a step) is driven over
constexpr float kGraze = 0.05f;    // m: reaching no further than this into the band is grazing it

struct Box {
  Vec3 lo, hi;
  bool holds(Vec3 p, float slack) const {
    return p.x >= lo.x - slack && p.x <= hi.x + slack && p.y >= lo.y - slack && p.y <= hi.y + slack &&
           p.z >= lo.z - slack && p.z <= hi.z + slack;
  }
};

// Multiplies the scales from the object up to its root. The absolute values keep a mirrored object
// (negative scale) from getting a negative size, which would turn its box inside out.
Vec3 worldScale(const SceneObject& o) {
  Vec3 s{1, 1, 1};
  for (const SceneObject* at = &o; at; at = at->parent()) {
    Vec3 l = at->localScale();
    s = {s.x * std::fabs(l.x), s.y * std::fabs(l.y), s.z * std::fabs(l.z)};
  }
  return s;
}

// The world box round a box of half extents `half` at `centre` (object frame) on `o`.
Box worldBox(const SceneObject& o, Vec3 centre, Vec3 half) {
  // The scale goes in before the turn, because it acts along the object's own axes.
  Vec3 s = worldScale(o);
  half = {half.x * s.x, half.y * s.y, half.z * s.z};
  Vec3 at;
  Quat turn;
  o.worldPose(at, turn);
  Vec3 mid = at + turn * Vec3{centre.x * s.x, centre.y * s.y, centre.z * s.z};
  Vec3 ax = turn * Vec3{1, 0, 0}, ay = turn * Vec3{0, 1, 0}, az = turn * Vec3{0, 0, 1};
  // Each world axis sums what the three turned half extents reach along it, so the box encloses
  // the turned one and may be larger. Half extents 2, 1, 0.5 turned 90 degrees about y give 0.5,
  // 1, 2; at 45 degrees x and z both become about 1.77.
  Vec3 ext{std::fabs(ax.x) * half.x + std::fabs(ay.x) * half.y + std::fabs(az.x) * half.z,
           std::fabs(ax.y) * half.x + std::fabs(ay.y) * half.y + std::fabs(az.y) * half.z,
           std::fabs(ax.z) * half.x + std::fabs(ay.z) * half.y + std::fabs(az.z) * half.z};
  return {mid - ext, mid + ext};
}

// Half extents before the object's scale. Round shapes take their width from size.x alone: a
// cylinder of size 2, 6, 9 gives 1, 3, 1.
Vec3 halfOf(const Renderer& r) {
  Vec3 s = r.size;
  switch (r.shape) {
    case Shape::Sphere: return Vec3{s.x, s.x, s.x} * 0.5f;
    case Shape::Cylinder:
    case Shape::Capsule:
    case Shape::Cone: return Vec3{s.x, s.y, s.x} * 0.5f;
    default: return s * 0.5f;
  }
}

// A part on any ancestor counts as well as one on the object itself; parts on its children or
// siblings do not.
bool movesOrIsCarried(const SceneObject& o) {
  for (const SceneObject* at = &o; at; at = at->parent()) {
    if (at->tryPart<RigidBody>() || at->tryPart<PathMover>()) return true;
    for (const auto& p : at->parts())
      if (auto* c = dynamic_cast<const BoxCollider*>(p.get()); c && c->layer == Layer::Passenger) return true;
  }
  return false;
}

// Whether the segment a-b passes through the box in plan (x and z), the box grown by `grow`
// on every side: the segment clipped against the box's four sides.
bool crossesInPlan(Vec3 a, Vec3 b, const Box& box, float grow) {
  // t0 to t1 is the share of the segment still inside. From (0, 0) to (10, 0) against a box of x 4
  // to 6 and z 1 to 2 grown by 1.3, x leaves 0.27 to 0.73 and z holds throughout, so it crosses;
  // ungrown, z rules it out.
  float t0 = 0, t1 = 1;
  const float d[2] = {b.x - a.x, b.z - a.z}, from[2] = {a.x, a.z};
  const float lo[2] = {box.lo.x - grow, box.lo.z - grow}, hi[2] = {box.hi.x + grow, box.hi.z + grow};
  for (int k = 0; k < 2; ++k) {
    // Dividing by a length this near zero would be meaningless, so the start alone decides for
    // this axis. A segment of no length thus becomes a point test.
    if (std::fabs(d[k]) < 1e-6f) {
      if (from[k] < lo[k] || from[k] > hi[k]) return false;
      continue;
    }
    float u = (lo[k] - from[k]) / d[k], v = (hi[k] - from[k]) / d[k];
    // A segment running towards lower coordinates meets the high side first.
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

// Heights are ignored, and boxes that merely touch do not overlap.
bool overlapInPlan(const Box& p, const Box& q) {
  return p.lo.x < q.hi.x && q.lo.x < p.hi.x && p.lo.z < q.hi.z && q.lo.z < p.hi.z;
}

struct Field {
  const HeightField* field;
  Vec3 at;
  Quat turn;
};

}  // namespace

void checkSolidScenery(const Scene& scene, RuleReport& out) {
  std::vector<Box> solids, grounds;
  std::vector<Field> fields;
  std::vector<const Renderer*> drawn;
  for (const SceneObject* o : scene.objectsInOrder())
    for (const auto& p : o->parts()) {
      if (auto* b = dynamic_cast<const BoxCollider*>(p.get())) {
        if (!b->enabled() || b->layer == Layer::Passenger) continue;
        Box box = worldBox(*o, b->centre, b->size * 0.5f);
        solids.push_back(box);
        // A moving or carried ground collider still covers what is drawn inside it, but heights
        // are not measured from it.
        if (b->layer == Layer::Ground && !movesOrIsCarried(*o)) grounds.push_back(box);
      } else if (auto* h = dynamic_cast<const HeightField*>(p.get())) {
        if (!h->enabled() || !h->problem().empty()) continue;
        Field f{h, {}, {}};
        o->worldPose(f.at, f.turn);
        fields.push_back(f);
      } else if (auto* r = dynamic_cast<const Renderer*>(p.get())) {
        drawn.push_back(r);
      }
    }
  // The highest ground under (x, z) that is not above `top`, or nothing.
  auto groundUnder = [&](float x, float z, float top, float& ground) {
    // `ground` is written only when something is found, and `found` is tested before it is read.
    bool found = false;
    for (const Box& g : grounds)
      if (x >= g.lo.x && x <= g.hi.x && z >= g.lo.z && z <= g.hi.z && g.hi.y <= top && (!found || g.hi.y > ground)) {
        ground = g.hi.y;
        found = true;
      }
    for (const Field& f : fields) {
      // Undoing the field's turn brings the point into its own frame, where the grid is centred: 5
      // columns of 2 m cells span 8 m, so x runs from -4 to 4.
      Vec3 local = f.turn.conjugate() * (Vec3{x, 0, z} - f.at);
      float halfX = 0.5f * float(f.field->columns - 1) * f.field->cellSize;
      float halfZ = 0.5f * float(f.field->rows - 1) * f.field->cellSize;
      if (std::fabs(local.x) > halfX || std::fabs(local.z) > halfZ) continue;
      float y = f.at.y + f.field->heightAt(local.x, local.z);
      if (y <= top && (!found || y > ground)) {
        ground = y;
        found = true;
      }
    }
    return found;
  };
  for (const Renderer* r : drawn) {
    const SceneObject& o = r->object();
    if (!r->enabled() || r->shape == Shape::Plane) continue;
    // A passable material exempts the shape; one without a material is still checked.
    if (r->material && r->material->passable) continue;
    if (movesOrIsCarried(o)) continue;
    Box box = worldBox(o, {}, halfOf(*r));
    Vec3 mid = (box.lo + box.hi) * 0.5f;
    float ground = 0;
    // Ground up to half a metre above the shape's top is still found, so a sunken shape gets an
    // empty band below. With no ground under its middle, a shape is not judged.
    if (!groundUnder(mid.x, mid.z, box.hi.y + 0.5f, ground)) continue;
    // The part of the shape within vehicle height. Over ground at 0, a shape from 0 to 5 m gives
    // 0.35 to 3 and is probed at 1.675; one hanging from 3.5 m gives a negative span and is
    // skipped.
    float lo = std::max(box.lo.y, ground + kBandLow), hi = std::min(box.hi.y, ground + kBandHigh);
    if (hi - lo < kGraze || box.hi.y - box.lo.y <= kClimbed) continue;
    Vec3 probe{mid.x, 0.5f * (lo + hi), mid.z};
    if (std::any_of(solids.begin(), solids.end(), [&](const Box& s) { return s.holds(probe, kSlack); })) continue;
    char what[200];
    std::snprintf(what, sizeof what,
                  "draws a solid %s at vehicle height (%.2f to %.2f m over the ground a vehicle drives on) with no collider round it",
                  shapeName(r->shape), double(lo - ground), double(hi - ground));
    out.at(o.path(), "Renderer", "");
    out.fail(what);
  }
}

namespace {

constexpr float kBusHalfWidth = 1.3f;  // m: the widest bus's half width, mirrors included

}  // namespace

void checkParkedCars(const Scene& scene, RuleReport& out) {
  struct Route {
    const SceneObject* object;
    const WaypointPath* path;
  };
  struct Stop {
    const SceneObject* object;
    std::vector<Box> boxes;  // its volume and its bay
  };
  std::vector<Route> routes;
  std::vector<Stop> stops;
  std::vector<const SceneObject*> parked;
  for (const SceneObject* o : scene.objectsInOrder()) {
    if (o->tag() == "Parked") parked.push_back(o);
    // Both parts must be on the same object for it to count as a route.
    auto* route = o->tryPart<AutopilotRoute>();
    auto* path = o->tryPart<WaypointPath>();
    if (route && path && route->enabled()) routes.push_back({o, path});
    auto* marker = o->tryPart<GuideMarker>();
    // Objects that are not stops leave the loop here, so anything gathered from every object has
    // to come before this line.
    if (!marker || !marker->enabled()) continue;
    Stop stop{o, {}};
    if (auto* v = o->tryPart<TriggerVolume>()) {
      Vec3 half = v->shape == TriggerVolume::Shape::Sphere ? Vec3{v->size.x, v->size.x, v->size.x} * 0.5f : v->size * 0.5f;
      stop.boxes.push_back(worldBox(*o, v->centre, half));
    }
    // Only direct children are searched. A stop with neither a volume nor a drawn bay keeps an
    // empty list and meets no car.
    for (const SceneObject* c : o->children())
      if (c->name() == "Bay")
        if (auto* r = c->tryPart<Renderer>()) stop.boxes.push_back(worldBox(*c, {}, halfOf(*r)));
    stops.push_back(std::move(stop));
  }
  char what[240];
  for (const SceneObject* car : parked) {
    std::vector<Box> boxes;
    for (const auto& p : car->parts())
      if (auto* b = dynamic_cast<const BoxCollider*>(p.get()); b && b->enabled())
        boxes.push_back(worldBox(*car, b->centre, b->size * 0.5f));
    out.at(car->path(), "BoxCollider", "");
    // No early exit is needed: with no boxes, neither loop below finds anything more for this car.
    if (boxes.empty()) out.fail("is a parked car with no collider: a bus would drive through it");
    for (const Route& r : routes) {
      int n = r.path->count();
      // Joins neighbouring waypoints only, with no leg from the last back to the first; fewer than
      // two waypoints give no legs.
      for (int i = 0; i + 1 < n; ++i) {
        Vec3 a = r.path->waypoint(i), b = r.path->waypoint(i + 1);
        // Growing the car's box by half a bus's width lets the route's bare line stand for the
        // whole bus.
        if (std::none_of(boxes.begin(), boxes.end(), [&](const Box& x) { return crossesInPlan(a, b, x, kBusHalfWidth); }))
          continue;
        std::snprintf(what, sizeof what, "is parked on the bus route of %s (between its waypoints %d and %d)",
                      r.object->path().c_str(), i, i + 1);
        out.fail(what);
        // One finding per route is enough, even when the car lies across several legs.
        break;
      }
    }
    for (const Stop& s : stops) {
      bool met = std::any_of(boxes.begin(), boxes.end(), [&](const Box& x) {
        return std::any_of(s.boxes.begin(), s.boxes.end(), [&](const Box& y) { return overlapInPlan(x, y); });
      });
      if (!met) continue;
      std::snprintf(what, sizeof what, "is parked in the stop %s, where a bus halts", s.object->path().c_str());
      out.fail(what);
    }
  }
}

}  // namespace terminus
