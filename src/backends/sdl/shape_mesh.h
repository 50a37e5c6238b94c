#pragma once
// Triangle meshes of the shapes a Renderer names and of height fields, built on the CPU
// once and uploaded by the scene renderer. Unit shapes are centred on the origin:
//   box       1 x 1 x 1
//   plane     1 x 1 in x and z, facing +y
//   sphere    diameter 1
//   cylinder  diameter 1, height 1, upright along y, capped
// so that scaling by a Renderer's size (see platform/renderer.h) gives the shape.
#include <cstdint>
#include <vector>

#include "platform/renderer.h"

namespace terminus {
class HeightField;
}

namespace terminus::sdl {

struct MeshData {
  static constexpr int kFloatsPerVertex = 6;  // position x y z, normal x y z
  std::vector<float> vertices;
  std::vector<uint32_t> indices;  // triangles

  int vertexCount() const { return int(vertices.size()) / kFloatsPerVertex; }
};

MeshData unitShapeMesh(Shape shape);
/// The grid of a height field in its object's frame (heights as sampled, centred in x and z
/// as the physics places it), with smooth normals. Empty when the field has a problem().
MeshData heightFieldMesh(const HeightField& field);

}  // namespace terminus::sdl
