#pragma once
// Triangle meshes of the shapes a Renderer names, of height fields and of sprites' quads,
// built on the CPU once and uploaded by the scene renderer. Unit shapes are centred on the
// origin and fill the unit cube as their Renderer's size fills its box:
//   box       1 x 1 x 1
//   plane     1 x 1 in x and z, facing +y
//   sphere    diameter 1, low-poly facets
//   cylinder  diameter 1, height 1, upright along y, capped, smooth round its wall
//   cone      base diameter 1, height 1, tip up, facets round its side
//   wedge     1 x 1 x 1 box cut on the diagonal: the slope rises from -z to +z
// so that scaling by a Renderer's size (see platform/renderer.h) gives the shape. A
// capsule cannot be scaled from one mesh (its ends stay round), so it comes per shape:
// diameter 1 and its height in diameters.
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/renderer.h"

namespace terminus {
class HeightField;
}

namespace terminus::sdl {

struct MeshData {
  static constexpr int kFloatsPerVertex = 9;  // position x y z, normal x y z, colour r g b
  std::vector<float> vertices;
  std::vector<uint32_t> indices;  // triangles

  int vertexCount() const { return int(vertices.size()) / kFloatsPerVertex; }
  Vec3 position(int v) const;
  Vec3 normal(int v) const;
  Vec3 colour(int v) const;
  /// Radius about the origin of the sphere that holds every vertex.
  float radius() const;
};

/// Appends vertices and triangles in one colour at a time (white for shapes, whose colour
/// comes from their renderer).
struct MeshBuilder {
  MeshData mesh;
  Vec3 colour{1, 1, 1};

  uint32_t vertex(Vec3 p, Vec3 n);
  void triangle(uint32_t a, uint32_t b, uint32_t c);
  /// A flat triangle, its normal from its winding (counter-clockwise seen from outside).
  void facet(Vec3 a, Vec3 b, Vec3 c);
  /// A flat quad from four corners in order round its edge, counter-clockwise from outside.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
};

/// A unit shape as above; Shape::Capsule gives a capsule twice as tall as it is wide.
MeshData unitShapeMesh(Shape shape);
/// A capsule of diameter 1 and `heightInDiameters` tall (1 or more), upright along y.
MeshData capsuleMesh(float heightInDiameters);
/// The grid of a height field in its object's frame (heights as sampled, centred in x and z
/// as the physics places it), with smooth normals, grass on the flat and earth on the
/// slopes. Empty when the field has a problem().
MeshData heightFieldMesh(const HeightField& field);

}  // namespace terminus::sdl
