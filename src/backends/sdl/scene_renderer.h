#pragma once
// SceneRenderer: the 3D part of a frame, from the camera that renders.
//
//   1. Walk: every object's world pose once (SceneDrawList::worldPoses), then every
//      active, enabled Renderer, collider-only ground box, height field and road becomes
//      an instance of a shared mesh, culled by its bounding sphere (FrameBatches).
//   2. Shadow pass: what casts (not planes, roads or the ground) into one depth map along
//      the sunlight, fitted round the first kShadowDistance metres of the view (shadow_fit.h).
//   3. Main pass: one instanced draw per mesh: lit by a warm sun (with soft, filtered
//      shadows) and the sky's light from above and the ground's from below, hazed toward
//      the sky's horizon colour with distance. Then the sky where nothing stands (a
//      gradient from the sky material's horizon to its zenith, with a glow round the sun),
//      the see-through things farthest first, and the world's sprites.
//
// Colours are read every frame (a material a script repaints repaints everything that
// names it); meshes of roads and height fields are built once per scene.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/sdl/draw_batches.h"
#include "backends/sdl/gl_api.h"
#include "backends/sdl/road_mesh.h"
#include "backends/sdl/shadow_fit.h"
#include "backends/sdl/shape_mesh.h"
#include "backends/sdl/view_math.h"
#include "platform/assets.h"
#include "platform/particle_emitter.h"

namespace terminus {
class Camera;
class HeightField;
class ParticleKit;
class Road;
class Scene;
class SceneObject;
}  // namespace terminus

namespace terminus::sdl {

class GlWindow;
class SceneDrawList;
class TextureCache;

/// The sky of a scene without a sky material.
constexpr Color kDefaultSky{0.55f, 0.70f, 0.86f, 1};
/// How far from the camera shadows are drawn, m (less when the camera's far clip is nearer).
constexpr float kShadowDistance = 50;
constexpr int kShadowMapSize = 1024;

/// What one draw() did, for the log and the benchmarks.
struct RenderStats {
  uint32_t things = 0;       ///< what was drawable: active, enabled parts with a place
  uint32_t seen = 0;         ///< of those, inside the camera's view
  uint32_t drawCalls = 0;    ///< GL draw calls, every pass
  double walkSeconds = 0;    ///< poses, culling and batching (and a scene's first meshes), s
  double submitSeconds = 0;  ///< uploading the instances and issuing the draws, GL's side included, s
};

class SceneRenderer {
 public:
  /// Null and `error` when the shaders or the shadow map cannot be made on this context.
  static std::unique_ptr<SceneRenderer> create(const GlWindow& window, TextureCache& images, std::string& error);
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  /// Draws into the whole `width` x `height` pixel framebuffer; without a camera only the
  /// sky's colour shows.
  void draw(const Scene& scene, const Camera* camera, const SceneDrawList& list, int width, int height);
  const RenderStats& stats() const { return stats_; }
  /// The particles drawn over the scene, one instanced draw per kind; null: none.
  void setParticles(const ParticleKit* kit) { particles_ = kit; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    bool twoSided = false;  // drawn without culling the back faces
    float radius = 0;       // of the sphere round its vertices, about its origin
  };
  struct RoadCache {
    MeshId mesh = 0;
    RoadLook look;
    std::vector<Vec3> line;  // in the road object's frame, as it stood when the scene started
  };
  struct Sky {
    Color horizon, zenith;
    bool gradient;
    float fogDensity;  // of exp2(-density d^2)
    Vec3 towardSun;    // unit
    Vec3 sunColor;
    float daylight;    // 0..1: the share of the sky's light that reaches the ground (low sun: less)
    bool lightsOn;     // lamps and headlights burn
  };

  SceneRenderer(const GlApi& gl, TextureCache& images) : gl_(gl), images_(images) {}
  bool build(const GlWindow& window, std::string& error);
  GpuMesh upload(const MeshData& data, bool twoSided);
  void release(GpuMesh& mesh);
  MeshId addMesh(const MeshData& data, bool twoSided);
  void forgetScene();
  MeshId capsule(float heightInDiameters);
  MeshId fieldMesh(const HeightField& field);
  MeshId roadMesh(const Road& road, const Pose& pose);
  Sky skyOf(const Scene& scene, float farClip) const;

  void gather(const SceneDrawList& list, bool lightsOn);
  void gatherSprites(const SceneDrawList& list, Vec3 eye, const Frustum& view);
  void pointInstances(GLuint vao, uint32_t first);
  void drawRanges(const std::vector<DrawRange>& ranges, bool cullBackFaces);
  void skyPass(const Sky& sky, const SceneObject& eye, float fov, float aspect);
  void beginQuads(const std::vector<Instance>& instances, const Mat4& viewProjection, Vec3 eye, const Sky& sky);
  void spritePass(const Mat4& viewProjection, Vec3 eye, const Sky& sky);
  void particlePass(const Mat4& viewProjection, Vec3 eye, Quat eyeTurn, const Sky& sky, const Frustum& view);

  const GlApi& gl_;
  TextureCache& images_;
  GLuint lit_ = 0, depth_ = 0, sky_ = 0, sprite_ = 0;
  struct {
    GLint viewProjection, shadowMatrix, towardSun, sunColor, skyLight, groundLight, eye, fogColor, fogDensity,
        shadowMap, shadowOn, shadowTexel, shadowFade, normalOffset;
  } litU_{};
  GLint depthViewProjection_ = -1;
  struct {
    GLint forward, right, up, horizon, zenith, towardSun, glow;
  } skyU_{};
  struct {
    GLint viewProjection, eye, fogColor, fogDensity, texture;
  } spriteU_{};

  std::vector<GpuMesh> meshes_;  // the unit shapes by Shape, then this scene's own
  size_t unitMeshes_ = 0;
  std::unordered_map<int, MeshId> capsules_;  // by height in twentieths of the diameter
  std::unordered_map<const HeightField*, MeshId> fields_;
  std::unordered_map<const Road*, RoadCache> roads_;
  uint64_t sceneSerial_ = 0;  // the draw list's scene serial the scene's meshes belong to

  GLuint instanceVbo_ = 0, skyVao_ = 0, spriteVao_ = 0, spriteVbo_ = 0, spriteInstanceVbo_ = 0, white_ = 0;
  GLuint shadowFbo_ = 0, shadowTexture_ = 0;

  // Per frame, kept to save allocations.
  std::vector<Pose> poses_;
  FrameBatches batches_;
  struct SpriteDraw {
    float distance2;
    GLuint texture;
    Instance instance;
  };
  std::vector<SpriteDraw> sprites_;
  std::vector<Instance> spriteInstances_;
  std::vector<Instance> particleInstances_[kParticleKinds];
  std::vector<Instance> particleUpload_;
  const ParticleKit* particles_ = nullptr;
  RenderStats stats_;
};

}  // namespace terminus::sdl
