#include "backends/sdl/shape_mesh.h"

#include <cmath>

#include "platform/static_geometry.h"

namespace terminus::sdl {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr int kRoundSegments = 32;  // around spheres and cylinders
constexpr int kSphereRings = 16;

struct Builder {
  MeshData mesh;
  uint32_t vertex(Vec3 p, Vec3 n) {
    for (float v : {p.x, p.y, p.z, n.x, n.y, n.z}) mesh.vertices.push_back(v);
    return uint32_t(mesh.vertexCount() - 1);
  }
  void triangle(uint32_t a, uint32_t b, uint32_t c) {
    for (uint32_t i : {a, b, c}) mesh.indices.push_back(i);
  }
  /// A flat quad from four corners in order round its edge.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    uint32_t i = vertex(a, n), j = vertex(b, n), k = vertex(c, n), l = vertex(d, n);
    triangle(i, j, k);
    triangle(i, k, l);
  }
};

MeshData box() {
  Builder b;
  const float h = 0.5f;
  // One quad per face, with the face's own normal so edges stay sharp.
  b.quad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
  b.quad({-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
  b.quad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
  b.quad({-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
  b.quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  b.quad({h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
  return b.mesh;
}

MeshData plane() {
  Builder b;
  b.quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
  return b.mesh;
}

MeshData sphere() {
  Builder b;
  for (int ring = 0; ring <= kSphereRings; ++ring) {
    float polar = kPi * float(ring) / kSphereRings;
    for (int seg = 0; seg <= kRoundSegments; ++seg) {
      float around = 2 * kPi * float(seg) / kRoundSegments;
      Vec3 n{std::sin(polar) * std::cos(around), std::cos(polar), std::sin(polar) * std::sin(around)};
      b.vertex(n * 0.5f, n);
    }
  }
  const uint32_t row = kRoundSegments + 1;
  for (int ring = 0; ring < kSphereRings; ++ring)
    for (int seg = 0; seg < kRoundSegments; ++seg) {
      uint32_t a = uint32_t(ring) * row + uint32_t(seg), c = a + row;
      b.triangle(a, c, a + 1);
      b.triangle(a + 1, c, c + 1);
    }
  return b.mesh;
}

MeshData cylinder() {
  Builder b;
  const float h = 0.5f, r = 0.5f;
  for (int seg = 0; seg < kRoundSegments; ++seg) {
    float a0 = 2 * kPi * float(seg) / kRoundSegments, a1 = 2 * kPi * float(seg + 1) / kRoundSegments;
    Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
    // Side: smooth normals round the wall.
    uint32_t i = b.vertex({n0.x * r, -h, n0.z * r}, n0), j = b.vertex({n0.x * r, h, n0.z * r}, n0);
    uint32_t k = b.vertex({n1.x * r, h, n1.z * r}, n1), l = b.vertex({n1.x * r, -h, n1.z * r}, n1);
    b.triangle(i, j, k);
    b.triangle(i, k, l);
    // Caps: one fan triangle per segment at each end.
    uint32_t tc = b.vertex({0, h, 0}, {0, 1, 0});
    b.triangle(tc, b.vertex({n0.x * r, h, n0.z * r}, {0, 1, 0}), b.vertex({n1.x * r, h, n1.z * r}, {0, 1, 0}));
    uint32_t bc = b.vertex({0, -h, 0}, {0, -1, 0});
    b.triangle(bc, b.vertex({n1.x * r, -h, n1.z * r}, {0, -1, 0}), b.vertex({n0.x * r, -h, n0.z * r}, {0, -1, 0}));
  }
  return b.mesh;
}

}  // namespace

MeshData unitShapeMesh(Shape shape) {
  switch (shape) {
    case Shape::Box: return box();
    case Shape::Plane: return plane();
    case Shape::Sphere: return sphere();
    case Shape::Cylinder: return cylinder();
  }
  return box();
}

MeshData heightFieldMesh(const HeightField& field) {
  Builder b;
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
      b.vertex(at(c, r), normalize(Vec3{-dx, 1, -dz}));
    }
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < cols; ++c) {
      uint32_t a = uint32_t(r * cols + c), right = a + 1, up = a + uint32_t(cols), diag = up + 1;
      b.triangle(a, up, diag);
      b.triangle(a, diag, right);
    }
  return b.mesh;
}

}  // namespace terminus::sdl
