#pragma once
// Exact overlap tests of the trigger system, on shapes in world space. Touching is not
// overlapping: the shapes must share some volume.
#include "engine/physics/physics_records.h"

namespace terminus {

/// A box in world space: middle, axes (columns of a rotation) and half extents, in m.
WorldShape worldBox(const btVector3& centre, const btMatrix3x3& axes, const btVector3& half);
/// A sphere in world space, in m.
WorldShape worldSphere(const btVector3& centre, float radius);
/// A height grid whose middle (x, z of the grid's centre, y of its object) is `origin`.
WorldShape worldHeights(const btVector3& origin, const btMatrix3x3& axes, const HeightGrid& grid);

/// Whether a volume (box or sphere) and a collider (box or heights) overlap.
bool shapesOverlap(const WorldShape& volume, const WorldShape& other);

}  // namespace terminus
