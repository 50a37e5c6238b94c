#pragma once
// The mesh of a Road (platform/road.h): a strip along a line of points, mitred at the
// bends, with raised kerbs on both sides and a dashed centre line, in the colours it is
// given (baked into the vertices, so one road is one draw).
#include <vector>

#include "backends/sdl/shape_mesh.h"

namespace terminus::sdl {

struct RoadLook {
  float width = 7;               ///< m, kerb to kerb
  Vec3 surface{0.27f, 0.27f, 0.29f};
  float kerbWidth = 0.3f;        ///< m each side; 0: none
  Vec3 kerb{0.8f, 0.8f, 0.78f};
  bool centreLine = true;
  Vec3 line{0.96f, 0.94f, 0.86f};
  bool operator==(const RoadLook&) const = default;
};

constexpr float kKerbHeight = 0.12f;   // m above the surface
constexpr float kDashLength = 3.0f;    // m of paint, then
constexpr float kDashGap = 4.0f;       // m without
constexpr float kLineWidth = 0.16f;    // m
constexpr float kLineLift = 0.015f;    // m above the surface, so the paint never flickers

/// The strip along `line` (in the frame it is drawn in); `closed` joins the last point to
/// the first. Points closer than a millimetre to the one before count once; fewer than two
/// points give an empty mesh.
MeshData roadMesh(const std::vector<Vec3>& line, bool closed, const RoadLook& look);

}  // namespace terminus::sdl
