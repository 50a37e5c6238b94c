/*
 * Places boxes, spheres and height grids in world space and decides whether a trigger volume and a
 * collider share space. The world* builders fill a WorldShape with its pose, half extents and
 * AABB; the trigger system feeds the AABBs to its broadphase and passes the pairs that come back
 * to shapesOverlap, which picks a test by kind. Axes must be a pure rotation, because the tests
 * use the transpose as the inverse. No state is kept between calls, but a heights shape points at
 * its grid, which must outlive it.
 */
#include "engine/physics/shape_overlap.h"

#include <algorithm>
#include <cmath>

namespace terminus {

namespace {

// Added to the edge-edge axes' terms: when two edges are nearly parallel their cross
// product is close to zero and rounding alone could report a separation. The face axes
// stay exact, so boxes that only touch do not overlap.
constexpr btScalar kParallelSlack = btScalar(1e-6);

// Needs centre, axes and half set first. Half extents (2, 1, 1) turned 90 degrees about y give a
// world extent of (1, 1, 2).
void boxAabb(WorldShape& s) {
  btVector3 extent;
  for (int i = 0; i < 3; ++i) {
    const btVector3& row = s.axes[i];  // row i: world axis i in the shape's axes
    extent[i] = std::fabs(row.x()) * s.half.x() + std::fabs(row.y()) * s.half.y() + std::fabs(row.z()) * s.half.z();
  }
  s.aabbMin = s.centre - extent;
  s.aabbMax = s.centre + extent;
}

// Separating axis test of two oriented boxes (15 axes).
bool boxesOverlap(const WorldShape& a, const WorldShape& b) {
  // r[i][j] is the cosine between axis i of a and axis j of b, so it carries b's directions into
  // a's frame; t is the offset between centres in that same frame.
  btScalar r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = a.axes.getColumn(i).dot(b.axes.getColumn(j));
      absR[i][j] = std::fabs(r[i][j]);
    }
  btVector3 d = b.centre - a.centre;
  btScalar t[3] = {d.dot(a.axes.getColumn(0)), d.dot(a.axes.getColumn(1)), d.dot(a.axes.getColumn(2))};
  const btVector3& ha = a.half;
  const btVector3& hb = b.half;

  // Face axes of a. Two aligned boxes of half extent 1 with centres 2 apart give 2 >= 1 + 1 and
  // count as apart; at 1.9 this axis does not separate them.
  for (int i = 0; i < 3; ++i) {
    btScalar rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    if (std::fabs(t[i]) >= ha[i] + rb) return false;
  }
  // Face axes of b, with t turned into b's frame by the columns of r.
  for (int j = 0; j < 3; ++j) {
    btScalar ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    btScalar tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(tj) >= ra + hb[j]) return false;
  }
  // Axes along the cross product of edge i of a and edge j of b. They are not normalised, which is
  // harmless as both sides scale alike. For aligned boxes tl, ra and rb would all be 0 without the
  // slack, and 0 >= 0 would part boxes that overlap.
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      btScalar ra = ha[i1] * (absR[i2][j] + kParallelSlack) + ha[i2] * (absR[i1][j] + kParallelSlack);
      btScalar rb = hb[j1] * (absR[i][j2] + kParallelSlack) + hb[j2] * (absR[i][j1] + kParallelSlack);
      btScalar tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(tl) >= ra + rb) return false;
    }
  }
  return true;
}

// Sums the squared distance from the sphere's centre to the box, axis by axis; a centre inside
// gives 0. A centre 3 out from a box of half extent 1 gives 4, so radius 2 only touches and
// returns false. Radius 0 never overlaps.
bool sphereBoxOverlap(const WorldShape& sphere, const WorldShape& box) {
  btVector3 local = box.axes.transpose() * (sphere.centre - box.centre);
  btScalar d2 = 0;
  for (int i = 0; i < 3; ++i) {
    btScalar v = local[i];
    btScalar excess = std::fabs(v) - box.half[i];
    if (excess > 0) d2 += excess * excess;
  }
  btScalar r = sphere.half.x();
  return d2 < r * r;
}

// The volume's bounds in the grid's frame against the samples under them: inside when the
// volume reaches below the highest of those samples and above the lowest.
bool heightsOverlap(const WorldShape& volume, const WorldShape& heights) {
  const HeightGrid& g = *heights.grid;
  btMatrix3x3 toLocal = heights.axes.transpose();
  // Starts inverted so that the first corner replaces both bounds.
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  if (volume.kind == ShapeKind::Sphere) {
    btVector3 c = toLocal * (volume.centre - heights.centre);
    btVector3 r(volume.half.x(), volume.half.x(), volume.half.x());
    lo = c - r;
    hi = c + r;
  } else {
    // The bits of corner choose the signs: 5 gives (1, -1, 1).
    for (int corner = 0; corner < 8; ++corner) {
      btVector3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
      btVector3 p = volume.centre + volume.axes * (volume.half * sign);
      btVector3 c = toLocal * (p - heights.centre);
      lo.setMin(c);
      hi.setMax(c);
    }
  }
  // The grid is centred on its origin and has one cell fewer than samples: 5 columns of cell 2
  // span x from -4 to 4.
  btScalar halfWidth = btScalar(0.5) * g.cell * btScalar(g.columns - 1);
  btScalar halfLength = btScalar(0.5) * g.cell * btScalar(g.rows - 1);
  // Also guarantees that the sample ranges below are not empty.
  if (hi.x() <= -halfWidth || lo.x() >= halfWidth || hi.z() <= -halfLength || lo.z() >= halfLength) return false;
  // Rounds outwards to take in the samples on both sides of each cell reached, then clamps to the
  // grid. In that 5-column grid, x from -0.5 to 0.5 gives 1.75 and 2.25, so columns 1 to 3.
  int c0 = std::max(0, int(std::floor((lo.x() + halfWidth) / g.cell)));
  int c1 = std::min(g.columns - 1, int(std::ceil((hi.x() + halfWidth) / g.cell)));
  int r0 = std::max(0, int(std::floor((lo.z() + halfLength) / g.cell)));
  int r1 = std::min(g.rows - 1, int(std::ceil((hi.z() + halfLength) / g.cell)));
  float low = BT_LARGE_FLOAT, high = -BT_LARGE_FLOAT;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      float h = g.samples[size_t(r) * size_t(g.columns) + size_t(c)];
      low = std::min(low, h);
      high = std::max(high, h);
    }
  // With samples from 0 to 3, a volume from 2.5 to 4 overlaps and one from 3 to 4 does not.
  return lo.y() < high && hi.y() > low;
}

}  // namespace

WorldShape worldBox(const btVector3& centre, const btMatrix3x3& axes, const btVector3& half) {
  WorldShape s;
  s.kind = ShapeKind::Box;
  s.centre = centre;
  s.axes = axes;
  s.half = half;
  boxAabb(s);
  return s;
}

// Axes stay unset, as no test reads them for a sphere.
WorldShape worldSphere(const btVector3& centre, float radius) {
  WorldShape s;
  s.kind = ShapeKind::Sphere;
  s.centre = centre;
  s.half = btVector3(radius, radius, radius);
  s.aabbMin = centre - s.half;
  s.aabbMax = centre + s.half;
  return s;
}

WorldShape worldHeights(const btVector3& origin, const btMatrix3x3& axes, const HeightGrid& grid) {
  WorldShape s;
  s.kind = ShapeKind::Heights;
  s.grid = &grid;
  btScalar halfWidth = btScalar(0.5) * grid.cell * btScalar(grid.columns - 1);
  btScalar halfLength = btScalar(0.5) * grid.cell * btScalar(grid.rows - 1);
  // Samples from -1 to 5 give a box centred 2 above the origin with half height 3.
  btScalar mid = btScalar(0.5) * (grid.lowest + grid.highest);
  btScalar halfHeight = btScalar(0.5) * (grid.highest - grid.lowest);
  // The AABB comes from the box that holds every sample; the tests use the grid itself.
  WorldShape box = worldBox(origin + axes * btVector3(0, mid, 0), axes, btVector3(halfWidth, halfHeight, halfLength));
  // The centre is the origin, not the box's middle, because heightsOverlap compares sample heights
  // measured from it.
  s.centre = origin;
  s.axes = axes;
  s.half = box.half;
  s.aabbMin = box.aabbMin;
  s.aabbMax = box.aabbMax;
  return s;
}

// The order of arguments matters: a sphere as the second shape returns false, and so do heights
// without a grid.
bool shapesOverlap(const WorldShape& volume, const WorldShape& other) {
  if (other.kind == ShapeKind::Heights) return other.grid && heightsOverlap(volume, other);
  if (other.kind != ShapeKind::Box) return false;
  if (volume.kind == ShapeKind::Sphere) return sphereBoxOverlap(volume, other);
  return boxesOverlap(volume, other);
}

}  // namespace terminus
