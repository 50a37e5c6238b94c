#pragma once
// SceneRenderer: the 3D part of a frame. It clears to the scene's sky, then draws, from the
// camera that renders, every active and enabled Renderer (its shape scaled by its size and
// its object's localScale, in its material's colour), the ground boxes and the height
// fields, lit by one fixed sun and the sky, with a light haze toward the far clip.
// Materials with alpha below 1 are drawn after the opaque ones, blended.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/sdl/gl_api.h"
#include "backends/sdl/shape_mesh.h"
#include "backends/sdl/view_math.h"
#include "platform/assets.h"

namespace terminus {
class Camera;
class HeightField;
class Scene;
}  // namespace terminus

namespace terminus::sdl {

class GlWindow;
class SceneDrawList;

/// The sky of a scene without a sky material.
constexpr Color kDefaultSky{0.55f, 0.70f, 0.86f, 1};

class SceneRenderer {
 public:
  /// Null and `error` when the shaders do not build on this context.
  static std::unique_ptr<SceneRenderer> create(const GlWindow& window, std::string& error);
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  /// Draws into the whole `width` x `height` pixel framebuffer; without a camera only the
  /// sky shows.
  void draw(const Scene& scene, const Camera* camera, const SceneDrawList& list, int width, int height);

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  struct Deferred {
    const GpuMesh* mesh;
    Mat4 model;
    Mat3 normals;
    Color color;
  };

  explicit SceneRenderer(const GlApi& gl) : gl_(gl) {}
  GpuMesh upload(const MeshData& data);
  void release(GpuMesh& mesh);
  void drawMesh(const GpuMesh& mesh, const Mat4& model, const Mat3& normals, Color color);
  /// Opaque now, blended later.
  void submit(const GpuMesh& mesh, const Mat4& model, const Mat3& normals, Color color);
  const GpuMesh* fieldMesh(const HeightField& field);

  const GlApi& gl_;
  GLuint program_ = 0;
  GLint uViewProjection_ = -1, uModel_ = -1, uNormalMatrix_ = -1, uColor_ = -1, uSun_ = -1, uEye_ = -1, uSky_ = -1,
        uHaze_ = -1;
  GpuMesh shapes_[4];  // by Shape
  std::unordered_map<const HeightField*, GpuMesh> fields_;
  uint64_t fieldsSerial_ = 0;  // the draw list's scene serial the field cache belongs to
  std::vector<Deferred> blended_;
};

}  // namespace terminus::sdl
