#include "backends/sdl/shape_mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/static_geometry.h"

namespace terminus::sdl {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr int kWallSegments = 20;   // round cylinders and capsules
constexpr int kFacetSegments = 12;  // round spheres and cones, which show their facets
constexpr int kSphereRings = 8;
constexpr int kCapsuleRings = 5;    // per end cap

// Height-field colours: grass where it is flat, earth where it is steep.
constexpr Vec3 kGrass{0.42f, 0.62f, 0.30f};
constexpr Vec3 kEarth{0.55f, 0.45f, 0.32f};

Vec3 around(float angle) { return {std::cos(angle), 0, std::sin(angle)}; }

MeshData box() {
  MeshBuilder b;
  const float h = 0.5f;
  // One quad per face, with the face's own normal so edges stay sharp.
  b.quad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});
  b.quad({-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h});
  b.quad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});
  b.quad({-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h});
  b.quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});
  b.quad({h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h});
  return b.mesh;
}

MeshData plane() {
  MeshBuilder b;
  b.quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
  return b.mesh;
}

MeshData wedge() {
  MeshBuilder b;
  const float h = 0.5f;
  b.quad({-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h});  // underneath
  b.quad({h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h});      // the tall end, +z
  b.quad({-h, -h, -h}, {-h, h, h}, {h, h, h}, {h, -h, -h});    // the slope
  b.facet({h, -h, -h}, {h, h, h}, {h, -h, h});                 // sides
  b.facet({-h, -h, -h}, {-h, -h, h}, {-h, h, h});
  return b.mesh;
}

MeshData sphere() {
  // Flat facets: the low-poly look of crowns, rocks and heads.
  MeshBuilder b;
  auto at = [](int ring, int seg) {
    float polar = kPi * float(ring) / kSphereRings;
    float a = 2 * kPi * float(seg) / kFacetSegments;
    return Vec3{std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a)} * 0.5f;
  };
  for (int ring = 0; ring < kSphereRings; ++ring)
    for (int seg = 0; seg < kFacetSegments; ++seg) {
      Vec3 a = at(ring, seg), c = at(ring + 1, seg), d = at(ring + 1, seg + 1), e = at(ring, seg + 1);
      if (ring == 0) b.facet(a, d, c);
      else if (ring == kSphereRings - 1) b.facet(a, e, c);
      else b.quad(a, e, d, c);
    }
  return b.mesh;
}

MeshData cylinder() {
  MeshBuilder b;
  const float h = 0.5f, r = 0.5f;
  for (int seg = 0; seg < kWallSegments; ++seg) {
    Vec3 n0 = around(2 * kPi * float(seg) / kWallSegments), n1 = around(2 * kPi * float(seg + 1) / kWallSegments);
    // Wall: smooth normals round it.
    uint32_t i = b.vertex(n0 * r + Vec3{0, -h, 0}, n0), j = b.vertex(n0 * r + Vec3{0, h, 0}, n0);
    uint32_t k = b.vertex(n1 * r + Vec3{0, h, 0}, n1), l = b.vertex(n1 * r + Vec3{0, -h, 0}, n1);
    b.triangle(i, j, k);
    b.triangle(i, k, l);
    b.facet({0, h, 0}, n1 * r + Vec3{0, h, 0}, n0 * r + Vec3{0, h, 0});
    b.facet({0, -h, 0}, n0 * r + Vec3{0, -h, 0}, n1 * r + Vec3{0, -h, 0});
  }
  return b.mesh;
}

MeshData cone() {
  MeshBuilder b;
  const float h = 0.5f, r = 0.5f;
  for (int seg = 0; seg < kFacetSegments; ++seg) {
    Vec3 p0 = around(2 * kPi * float(seg) / kFacetSegments) * r + Vec3{0, -h, 0};
    Vec3 p1 = around(2 * kPi * float(seg + 1) / kFacetSegments) * r + Vec3{0, -h, 0};
    b.facet({0, h, 0}, p1, p0);
    b.facet({0, -h, 0}, p0, p1);
  }
  return b.mesh;
}

}  // namespace

Vec3 MeshData::position(int v) const {
  const float* f = &vertices[size_t(v) * kFloatsPerVertex];
  return {f[0], f[1], f[2]};
}
Vec3 MeshData::normal(int v) const {
  const float* f = &vertices[size_t(v) * kFloatsPerVertex + 3];
  return {f[0], f[1], f[2]};
}
Vec3 MeshData::colour(int v) const {
  const float* f = &vertices[size_t(v) * kFloatsPerVertex + 6];
  return {f[0], f[1], f[2]};
}

float MeshData::radius() const {
  float r = 0;
  for (int v = 0; v < vertexCount(); ++v) r = std::max(r, length(position(v)));
  return r;
}

uint32_t MeshBuilder::vertex(Vec3 p, Vec3 n) {
  for (float v : {p.x, p.y, p.z, n.x, n.y, n.z, colour.x, colour.y, colour.z}) mesh.vertices.push_back(v);
  return uint32_t(mesh.vertexCount() - 1);
}

void MeshBuilder::triangle(uint32_t a, uint32_t b, uint32_t c) {
  for (uint32_t i : {a, b, c}) mesh.indices.push_back(i);
}

void MeshBuilder::facet(Vec3 a, Vec3 b, Vec3 c) {
  Vec3 n = normalize(cross(b - a, c - a));
  triangle(vertex(a, n), vertex(b, n), vertex(c, n));
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  Vec3 n = normalize(cross(b - a, c - a));
  if (dot(n, n) == 0) n = normalize(cross(c - a, d - a));
  uint32_t i = vertex(a, n), j = vertex(b, n), k = vertex(c, n), l = vertex(d, n);
  triangle(i, j, k);
  triangle(i, k, l);
}

MeshData unitShapeMesh(Shape shape) {
  switch (shape) {
    case Shape::Box: return box();
    case Shape::Plane: return plane();
    case Shape::Sphere: return sphere();
    case Shape::Cylinder: return cylinder();
    case Shape::Capsule: return capsuleMesh(2);
    case Shape::Cone: return cone();
    case Shape::Wedge: return wedge();
  }
  return box();
}

MeshData capsuleMesh(float heightInDiameters) {
  MeshBuilder b;
  const float r = 0.5f;
  const float half = 0.5f * std::max(1.0f, heightInDiameters) - r;  // centre to each cap's middle
  // Rings from the top pole down: the upper cap, the wall between the caps, the lower cap;
  // smooth normals throughout.
  struct Ring {
    float y, radius;
    Vec3 normal;  // at angle 0; turned round the axis for the others
  };
  std::vector<Ring> rings;
  for (int i = 0; i <= kCapsuleRings; ++i) {
    float polar = 0.5f * kPi * float(i) / kCapsuleRings;
    rings.push_back({half + r * std::cos(polar), r * std::sin(polar), {std::sin(polar), std::cos(polar), 0}});
  }
  for (int i = 0; i <= kCapsuleRings; ++i) {
    float polar = 0.5f * kPi + 0.5f * kPi * float(i) / kCapsuleRings;
    rings.push_back({-half + r * std::cos(polar), r * std::sin(polar), {std::sin(polar), std::cos(polar), 0}});
  }
  const uint32_t row = kWallSegments + 1;
  for (const Ring& ring : rings)
    for (int seg = 0; seg <= kWallSegments; ++seg) {
      float a = 2 * kPi * float(seg) / kWallSegments;
      Vec3 dir = around(a);
      Vec3 n{dir.x * ring.normal.x, ring.normal.y, dir.z * ring.normal.x};
      b.vertex({dir.x * ring.radius, ring.y, dir.z * ring.radius}, normalize(n));
    }
  for (uint32_t i = 0; i + 1 < rings.size(); ++i)
    for (uint32_t seg = 0; seg < uint32_t(kWallSegments); ++seg) {
      uint32_t a = i * row + seg, c = a + row;
      b.triangle(a, a + 1, c);
      b.triangle(a + 1, c + 1, c);
    }
  return b.mesh;
}

MeshData heightFieldMesh(const HeightField& field) {
  MeshBuilder b;
  if (!field.problem().empty()) return b.mesh;
  const int cols = field.columns, rows = field.rows;
  const float cell = field.cellSize;
  auto at = [&](int c, int r) {
    return Vec3{(float(c) - 0.5f * float(cols - 1)) * cell, field.sample(c, r), (float(r) - 0.5f * float(rows - 1)) * cell};
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Central differences (one-sided at the border) give smooth slopes.
      int c0 = c > 0 ? c - 1 : c, c1 = c < cols - 1 ? c + 1 : c;
      int r0 = r > 0 ? r - 1 : r, r1 = r < rows - 1 ? r + 1 : r;
      float dx = (field.sample(c1, r) - field.sample(c0, r)) / (float(c1 - c0) * cell);
      float dz = (field.sample(c, r1) - field.sample(c, r0)) / (float(r1 - r0) * cell);
      Vec3 n = normalize(Vec3{-dx, 1, -dz});
      // Grass up to a slope of about 25 degrees, earth from about 45.
      float steep = std::clamp((0.90f - n.y) / (0.90f - 0.70f), 0.0f, 1.0f);
      b.colour = lerp(kGrass, kEarth, steep);
      b.vertex(at(c, r), n);
    }
  // Each cell split along the diagonal from (c+1, r) to (c, r+1), as Bullet's height field
  // splits it, so the drawn ground is the ground the wheels meet between samples too.
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < cols; ++c) {
      uint32_t a = uint32_t(r * cols + c), right = a + 1, up = a + uint32_t(cols), diag = up + 1;
      b.triangle(a, up, right);
      b.triangle(right, up, diag);
    }
  return b.mesh;
}

}  // namespace terminus::sdl
