/*
 * Draws a frame of the scene with OpenGL as instanced meshes, lit by one sun with a shadow map,
 * plus sky, haze, sprites and particles. build() makes the programs, the unit shapes and the
 * shadow target once; draw() then computes the node poses, has gather() and gatherSprites() turn
 * parts into instances, uploads them and runs the passes. The order matters: the shadow map is
 * filled before the lit pass samples it, and see-through things come after the opaque ones and the
 * sky they blend over. Meshes of capsules, height fields and roads are cached until the scene
 * serial changes.
 */
#include "backends/sdl/scene_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "backends/sdl/gl_program.h"
#include "backends/sdl/gl_window.h"
#include "backends/sdl/scene_draw_list.h"
#include "backends/sdl/texture_cache.h"
#include "engine/kits/particle_kit.h"
#include "platform/box_collider.h"
#include "platform/camera.h"
#include "platform/renderer.h"
#include "platform/road.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/static_geometry.h"

namespace terminus::sdl {

namespace {

constexpr Color kGroundGrey{0.42f, 0.42f, 0.44f, 1};  // collider-only ground boxes
constexpr Vec3 kAsphalt{0.27f, 0.27f, 0.29f};         // a road without a material
const Vec3 kTowardSun = normalize(Vec3{-0.45f, 0.78f, -0.42f});
constexpr Vec3 kSunColor{0.90f, 0.83f, 0.70f};
constexpr Vec3 kGroundBounce{0.50f, 0.44f, 0.36f};  // warm light thrown up by the ground
constexpr float kSkyLightShare = 0.58f;              // how much the sky lights what faces up
constexpr float kGroundLightShare = 0.40f;           // and the ground what faces down
constexpr float kShadowReach = 60;  // m up the sunlight beyond the fitted sphere that still casts
constexpr float kGlowAlpha = 2;  // an instance's alpha that marks a lamp
constexpr float kFogHalfOfFarClip = 0.45f;  // without a fog distance: half hidden at this share of the far clip

// Instance attributes: three rows of the model matrix and the colour (draw_batches.h).
constexpr GLuint kFirstInstanceAttribute = 3;

// Each instance row is dotted with the position, whose w of 1 picks up the translation in the
// row's fourth number. For the normals, a scale of 2 along x gives a squared length of 4, and 1/4
// times the row's 2 leaves 1/2, the inverse scale a normal needs. The floor of 1e-12 avoids a
// division by zero on a flattened axis. The attribute locations must agree with upload() and
// kFirstInstanceAttribute.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in vec4 aRow0;
layout(location = 4) in vec4 aRow1;
layout(location = 5) in vec4 aRow2;
layout(location = 6) in vec4 aTint;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vWorld = vec3(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p));
  // The model is a rotation times a scale, so normals turn by the rotation over the scale:
  // the model's 3x3 part with each axis divided by its squared length.
  vec3 squared = aRow0.xyz * aRow0.xyz + aRow1.xyz * aRow1.xyz + aRow2.xyz * aRow2.xyz;
  vec3 n = aNormal / max(squared, vec3(1e-12));
  vNormal = vec3(dot(aRow0.xyz, n), dot(aRow1.xyz, n), dot(aRow2.xyz, n));
  vColor = vec4(aColor, 1.0) * aTint;
  gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

// The normal is flipped on back faces, so two-sided meshes are lit from both sides; this relies on
// drawRanges() setting the winding even when it does not cull. Ambient light runs from the
// ground's at n.y = -1 to the sky's at n.y = 1. A point beyond the shadow map's depth counts as
// lit, and the shadow fades out between the two distances of uShadowFade so that its end shows no
// hard edge.
const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uTowardSun;
uniform vec3 uSunColor;
uniform vec3 uSkyLight;
uniform vec3 uGroundLight;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform float uShadowOn;
uniform float uShadowTexel;
uniform vec2 uShadowFade;
uniform float uNormalOffset;
out vec4 fragColor;
// Four filtered taps round the point: each compares and blends its 2 x 2 texels, so the
// edge of a shadow is a soft ramp a few texels wide.
float sunShadow(vec3 n) {
  vec4 s = uShadowMatrix * vec4(vWorld + n * uNormalOffset, 1.0);
  if (s.z >= 1.0) return 1.0;
  float t = 0.75 * uShadowTexel;
  return 0.25 * (texture(uShadowMap, vec3(s.x - t, s.y - t, s.z)) + texture(uShadowMap, vec3(s.x + t, s.y - t, s.z)) +
                 texture(uShadowMap, vec3(s.x - t, s.y + t, s.z)) + texture(uShadowMap, vec3(s.x + t, s.y + t, s.z)));
}
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 toEye = uEye - vWorld;
  float d2 = dot(toEye, toEye);
  float sun = max(dot(n, uTowardSun), 0.0);
  if (uShadowOn > 0.5 && sun > 0.0) {
    float fade = clamp((sqrt(d2) - uShadowFade.x) / (uShadowFade.y - uShadowFade.x), 0.0, 1.0);
    sun *= mix(sunShadow(n), 1.0, fade);
  }
  vec3 light = mix(uGroundLight, uSkyLight, 0.5 + 0.5 * n.y) + uSunColor * sun;
  float fog = 1.0 - exp2(-uFogDensity * d2);
  // A lamp (alpha 2) shines at its own colour and shows through more of the haze.
  if (vColor.a > 1.5) {
    fragColor = vec4(mix(vColor.rgb, uFogColor, 0.5 * fog), 1.0);
    return;
  }
  fragColor = vec4(mix(vColor.rgb * light, uFogColor, fog), vColor.a);
}
)";

const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aRow0;
layout(location = 4) in vec4 aRow1;
layout(location = 5) in vec4 aRow2;
uniform mat4 uViewProjection;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  gl_Position = uViewProjection * vec4(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p), 1.0);
}
)";

const char* kDepthFragment = R"(
void main() {}
)";

// One triangle over the whole screen, at the far plane: drawn after the opaque things, it
// fills only the pixels nothing covers.
const char* kSkyVertex = R"(
out vec2 vScreen;
void main() {
  vScreen = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(vScreen, 1.0, 1.0);
}
)";

// The square root makes the colour change fastest near the horizon: at dir.y = 0.25 the mix is
// already half zenith. Below the horizon the clamp holds the horizon colour. The power of 900
// draws the small disc of the sun, the power of 12 the wide glow round it.
const char* kSkyFragment = R"(
in vec2 vScreen;
uniform vec3 uForward;
uniform vec3 uRight;  // times the tangent of half the view's width
uniform vec3 uUp;     // times the tangent of half its height
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uTowardSun;
uniform float uGlow;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(uForward + uRight * vScreen.x + uUp * vScreen.y);
  vec3 c = mix(uHorizon, uZenith, sqrt(clamp(dir.y, 0.0, 1.0)));
  float s = max(dot(dir, uTowardSun), 0.0);
  c += uGlow * vec3(1.0, 0.93, 0.78) * (1.2 * pow(s, 900.0) + 0.22 * pow(s, 12.0));
  fragColor = vec4(c, 1.0);
}
)";

const char* kSpriteVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 aRow0;
layout(location = 4) in vec4 aRow1;
layout(location = 5) in vec4 aRow2;
layout(location = 6) in vec4 aTint;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec4 p = vec4(aCorner, 0.0, 1.0);
  vWorld = vec3(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p));
  vUv = vec2(aCorner.x + 0.5, 0.5 - aCorner.y);  // the image's top row at the quad's top
  vColor = aTint;
  gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

// The haze changes the colour and leaves the alpha alone, so a distant sprite keeps its outline
// instead of turning into a hazy rectangle.
const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTexture;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTexture, vUv) * vColor;
  if (c.a < 0.01) discard;
  vec3 toEye = uEye - vWorld;
  float fog = 1.0 - exp2(-uFogDensity * dot(toEye, toEye));
  fragColor = vec4(mix(c.rgb, uFogColor, fog), c.a);
}
)";

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

Vec3 times(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }
Color withTint(Vec3 base, Vec3 tint) { return {base.x * tint.x, base.y * tint.y, base.z * tint.z, 1}; }

/// The scale of a unit shape that gives the Renderer's shape (see platform/renderer.h).
Vec3 shapeScale(const Renderer& r) {
  switch (r.shapeKind()) {
    case Shape::Box:
    case Shape::Wedge: return r.size;
    // The 1 keeps the plane's up axis from collapsing: with a scale of 0 there, kLitVertex would
    // work out a normal of zero length.
    case Shape::Plane: return {r.size.x, 1, r.size.z};
    case Shape::Sphere:
    case Shape::Capsule: return {r.size.x, r.size.x, r.size.x};  // a capsule's height is in its mesh
    case Shape::Cylinder:
    case Shape::Cone: return {r.size.x, r.size.y, r.size.x};
  }
  return r.size;
}

/// Half the diagonal of the box the drawn shape fills: the radius of its bounding sphere.
float boundingRadius(const Renderer& r, Vec3 scale) {
  // The capsule's scale starts from its diameter on all three axes, and its mesh adds the height
  // in diameters. For one 1 wide and 2 high with no further scaling the box is 1 x 2 x 1, and the
  // radius 0.5 * sqrt(6), about 1.22.
  Vec3 box = r.shapeKind() == Shape::Capsule ? Vec3{scale.x, std::max(r.size.y, r.size.x) / r.size.x * scale.y, scale.z}
                                             : scale;
  if (r.shapeKind() == Shape::Plane) box.y = 0;
  return 0.5f * length(box);
}

void setAttribute(const GlApi& gl, GLuint index, GLint size, GLsizei stride, size_t offset) {
  gl.enableVertexAttribArray(index);
  gl.vertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

/// The shadow map's texture coordinates and depth from light clip space: [-1, 1] to [0, 1].
Mat4 toShadowTexture(const Mat4& lightViewProjection) {
  Mat4 bias;
  // Column by column, as GL expects: halve, then add a half, so -1 becomes 0, 0 becomes 0.5 and 1
  // stays 1. The last four numbers are the translation.
  float cols[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
  for (int i = 0; i < 16; ++i) bias.m[i] = cols[i];
  return bias * lightViewProjection;
}

}  // namespace

std::unique_ptr<SceneRenderer> SceneRenderer::create(const GlWindow& window, TextureCache& images, std::string& error) {
  std::unique_ptr<SceneRenderer> r(new SceneRenderer(window.gl(), images));
  // On failure `r` goes out of scope here and its destructor frees whatever build() had made so
  // far; names still zero are skipped.
  if (!r->build(window, error)) return nullptr;
  return r;
}

bool SceneRenderer::build(const GlWindow& window, std::string& error) {
  const GlApi& gl = gl_;
  struct Stage {
    GLuint& program;
    const char *vertex, *fragment, *name;
  };
  for (const Stage& s : {Stage{lit_, kLitVertex, kLitFragment, "scene"}, Stage{depth_, kDepthVertex, kDepthFragment, "shadow"},
                         Stage{sky_, kSkyVertex, kSkyFragment, "sky"}, Stage{sprite_, kSpriteVertex, kSpriteFragment, "sprite"}}) {
    s.program = buildProgram(gl, window.shaderHeader(), s.vertex, s.fragment, error);
    if (!s.program) {
      error = std::string(s.name) + " shaders: " + error;
      return false;
    }
  }
  auto in = [&](GLuint program) { return [&gl, program](const char* name) { return gl.getUniformLocation(program, name); }; };
  auto lit = in(lit_);
  // Filled by position, so these names must stay in the order of the struct's members.
  litU_ = {lit("uViewProjection"), lit("uShadowMatrix"), lit("uTowardSun"),  lit("uSunColor"),   lit("uSkyLight"),
           lit("uGroundLight"),    lit("uEye"),          lit("uFogColor"),   lit("uFogDensity"), lit("uShadowMap"),
           lit("uShadowOn"),       lit("uShadowTexel"),  lit("uShadowFade"), lit("uNormalOffset")};
  depthViewProjection_ = gl.getUniformLocation(depth_, "uViewProjection");
  auto sky = in(sky_);
  skyU_ = {sky("uForward"), sky("uRight"), sky("uUp"), sky("uHorizon"), sky("uZenith"), sky("uTowardSun"), sky("uGlow")};
  auto sprite = in(sprite_);
  spriteU_ = {sprite("uViewProjection"), sprite("uEye"), sprite("uFogColor"), sprite("uFogDensity"), sprite("uTexture")};

  gl.genBuffers(1, &instanceVbo_);
  gl.genBuffers(1, &spriteInstanceVbo_);
  // gather() uses the Shape value itself as the mesh id, so this list must follow the enum's order
  // and be the first thing added to meshes_. Of these shapes only the plane is drawn from both
  // sides.
  for (Shape s : {Shape::Box, Shape::Plane, Shape::Sphere, Shape::Cylinder, Shape::Capsule, Shape::Cone, Shape::Wedge})
    addMesh(unitShapeMesh(s), s == Shape::Plane);
  unitMeshes_ = meshes_.size();

  gl.genVertexArrays(1, &skyVao_);
  // The sprites' quad: four corners as a triangle strip.
  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  gl.genVertexArrays(1, &spriteVao_);
  gl.bindVertexArray(spriteVao_);
  gl.genBuffers(1, &spriteVbo_);
  gl.bindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  gl.bufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  setAttribute(gl, 0, 2, 2 * sizeof(float), 0);
  // A divisor of 1 steps these once per instance rather than per corner. Their pointers are left
  // for pointInstances(), as they change from draw to draw.
  for (GLuint a = 0; a < 4; ++a) {
    gl.enableVertexAttribArray(kFirstInstanceAttribute + a);
    gl.vertexAttribDivisor(kFirstInstanceAttribute + a, 1);
  }
  gl.bindVertexArray(0);
  const unsigned char white[4] = {255, 255, 255, 255};
  // One white texel lets sprites without an image, and particles, go through the same textured
  // program: their tint comes out unchanged.
  white_ = makeTexture(gl, 1, 1, GL_RGBA8, GL_RGBA, white);

  // The shadow map: depth only, compared in the lookup and filtered between texels.
  gl.genTextures(1, &shadowTexture_);
  gl.bindTexture(GL_TEXTURE_2D, shadowTexture_);
  gl.texImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                GL_UNSIGNED_INT, nullptr);
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // sampler2DShadow needs the compare mode: the lookup returns 1 where the point's depth is no
  // greater than the stored one. With linear filtering the results of neighbouring texels are
  // blended, not their depths.
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl.genFramebuffers(1, &shadowFbo_);
  gl.bindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  const GLenum none = GL_NONE;
  gl.drawBuffers(1, &none);
  gl.readBuffer(GL_NONE);
  GLenum status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
  gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.bindTexture(GL_TEXTURE_2D, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "the shadow map's framebuffer is incomplete (status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

// The GL context that made these objects must still be current here.
SceneRenderer::~SceneRenderer() {
  for (auto& m : meshes_) release(m);
  for (GLuint b : {instanceVbo_, spriteVbo_, spriteInstanceVbo_})
    if (b) gl_.deleteBuffers(1, &b);
  for (GLuint v : {skyVao_, spriteVao_})
    if (v) gl_.deleteVertexArrays(1, &v);
  for (GLuint t : {white_, shadowTexture_})
    if (t) gl_.deleteTextures(1, &t);
  if (shadowFbo_) gl_.deleteFramebuffers(1, &shadowFbo_);
  for (GLuint p : {lit_, depth_, sky_, sprite_})
    if (p) gl_.deleteProgram(p);
}

// Vertices are interleaved as position, normal and colour, three floats each. The index buffer is
// bound while the vertex array is, because that binding is part of the vertex array's state; a
// draw then finds its indices by binding the vertex array alone.
SceneRenderer::GpuMesh SceneRenderer::upload(const MeshData& data, bool twoSided) {
  GpuMesh m;
  m.twoSided = twoSided;
  m.radius = data.radius();
  gl_.genVertexArrays(1, &m.vao);
  gl_.bindVertexArray(m.vao);
  gl_.genBuffers(1, &m.vbo);
  gl_.bindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gl_.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(float)), data.vertices.data(), GL_STATIC_DRAW);
  gl_.genBuffers(1, &m.ibo);
  gl_.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  gl_.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
  const GLsizei stride = MeshData::kFloatsPerVertex * sizeof(float);
  setAttribute(gl_, 0, 3, stride, 0);
  setAttribute(gl_, 1, 3, stride, 3 * sizeof(float));
  setAttribute(gl_, 2, 3, stride, 6 * sizeof(float));
  // The instance attributes step once per instance; where they read from is set per draw.
  for (GLuint a = 0; a < 4; ++a) {
    gl_.enableVertexAttribArray(kFirstInstanceAttribute + a);
    gl_.vertexAttribDivisor(kFirstInstanceAttribute + a, 1);
  }
  gl_.bindVertexArray(0);
  m.indexCount = GLsizei(data.indices.size());
  return m;
}

void SceneRenderer::release(GpuMesh& m) {
  if (m.vao) gl_.deleteVertexArrays(1, &m.vao);
  if (m.vbo) gl_.deleteBuffers(1, &m.vbo);
  if (m.ibo) gl_.deleteBuffers(1, &m.ibo);
  m = GpuMesh{};
}

MeshId SceneRenderer::addMesh(const MeshData& data, bool twoSided) {
  meshes_.push_back(upload(data, twoSided));
  return MeshId(meshes_.size() - 1);
}

void SceneRenderer::forgetScene() {
  // The old scene's parts are gone; their addresses may come back as new parts.
  for (size_t i = unitMeshes_; i < meshes_.size(); ++i) release(meshes_[i]);
  // Ids above the unit shapes are handed out anew from here, so the three caches that hold them
  // must be emptied together with the meshes.
  meshes_.resize(unitMeshes_);
  capsules_.clear();
  fields_.clear();
  roads_.clear();
}

MeshId SceneRenderer::capsule(float heightInDiameters) {
  // Heights are rounded to a twentieth of a diameter so that nearly equal capsules share a mesh:
  // 2.03 becomes key 41, a height of 2.05. The clamp keeps keys within 20 to 400; at 20 the
  // capsule is as high as it is wide.
  int key = int(std::lround(std::clamp(heightInDiameters, 1.0f, 20.0f) * 20));
  auto it = capsules_.find(key);
  if (it != capsules_.end()) return it->second;
  return capsules_[key] = addMesh(capsuleMesh(float(key) / 20), false);
}

MeshId SceneRenderer::fieldMesh(const HeightField& field) {
  // Built once per scene, as the physics reads its grid once: what is drawn is what the
  // wheels meet.
  auto it = fields_.find(&field);
  if (it != fields_.end()) return it->second;
  return fields_[&field] = addMesh(heightFieldMesh(field), false);
}

// The look is rebuilt from the part on each call and compared with the cached one, so a change of
// colour or width shows up on the next frame drawn. The line of points is captured once per scene:
// waypoints or points moved later do not reshape the road.
MeshId SceneRenderer::roadMesh(const Road& road, const Pose& pose) {
  RoadLook look;
  look.width = road.width;
  look.surface = rgb(withTint(road.material ? rgb(road.material->color) : kAsphalt, road.color));
  look.kerbWidth = road.kerbWidth;
  look.kerb = road.kerbColor;
  look.centreLine = road.centreLine;
  look.line = road.lineColor;
  auto it = roads_.find(&road);
  if (it == roads_.end()) {
    RoadCache cache;
    if (road.path) {
      // The path's waypoints where they stand now, into the road's own frame.
      Quat back = pose.rotation.conjugate();
      // With the road at (10, 0, 0) and unturned, a waypoint at (12, 0, 5) becomes (2, 0, 5); the
      // instance's pose puts the 10 back when the road is drawn.
      for (int i = 0; i < road.path->count(); ++i) cache.line.push_back(back * (road.path->waypoint(i) - pose.position));
    } else {
      cache.line = road.points.items();
    }
    cache.look = look;
    cache.mesh = addMesh(sdl::roadMesh(cache.line, road.closed, look), false);
    return roads_.emplace(&road, std::move(cache)).first->second.mesh;
  }
  RoadCache& cache = it->second;
  if (!(cache.look == look)) {
    // Repainted (its material's colour changed): the colours are in the vertices.
    release(meshes_[cache.mesh]);
    meshes_[cache.mesh] = upload(sdl::roadMesh(cache.line, road.closed, look), false);
    cache.look = look;
  }
  return cache.mesh;
}

SceneRenderer::Sky SceneRenderer::skyOf(const Scene& scene, float farClip) const {
  const Material* m = scene.skyMaterial();
  Sky s{kDefaultSky, kDefaultSky, false, 0, kTowardSun, kSunColor, 1, false};
  if (m) {
    s.horizon = m->horizonColor();
    s.zenith = m->zenithColor();
    s.gradient = m->horizon.has_value() || m->zenith.has_value();
    if (m->sunElevation || m->sunAzimuth) {
      // Azimuth: where the light comes from, clockwise from +z seen from above.
      float e = kDegToRad * m->sunElevation.value_or(52.0f);
      float a = kDegToRad * m->sunAzimuth.value_or(-133.0f);
      // A unit vector by construction. Elevation 0 with azimuth 90 gives (1, 0, 0), and elevation
      // 90 gives (0, 1, 0). The default angles, used when just one of the two is set, come close
      // to kTowardSun.
      s.towardSun = Vec3{std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)};
    }
    if (m->sunColor) s.sunColor = rgb(*m->sunColor);
    s.lightsOn = m->lightsOn;
  }
  // A low sun leaves the sky's light dimmer too: full from 35 degrees up.
  s.daylight = std::clamp(0.75f + s.towardSun.y * 0.45f, 0.75f, 1.0f);
  float half = m && m->fogDistance > 0 ? m->fogDistance : kFogHalfOfFarClip * farClip;
  // With no fog distance and a far clip of 1000, half is 450 m. At twice the half distance
  // exp2(-4) leaves a sixteenth of the surface's colour.
  s.fogDensity = 1.0f / (half * half);  // exp2(-d^2 / half^2) is one half at d = half
  return s;
}

// Turns the active parts into batch instances, using the poses worldPoses() has just written;
// parts on inactive objects are skipped before their stale pose is read. It must run between
// batches_.begin(), which takes the volumes to test against, and batches_.finish().
void SceneRenderer::gather(const SceneDrawList& list, bool lightsOn) {
  const GhostDraw* ghost = list.ghost() && list.ghost()->of ? &*list.ghost() : nullptr;
  // Asked of the object itself, since an object without drawn parts on or below it has no node in
  // the table.
  const Pose ghostOf = ghost ? Pose{ghost->of->position(), ghost->of->rotation()} : Pose{};
  for (const auto& [r, node] : list.renderers()) {
    if (!r->activeAndEnabled()) continue;
    const Pose& pose = poses_[size_t(node)];
    Vec3 scale = times(shapeScale(*r), list.nodeObjects()[size_t(node)]->localScale());
    // A script can write a NaN or an infinity; such a part is left out rather than passed on to
    // culling and the GPU.
    if (!isFinite(pose.position) || !isFinite(scale)) continue;
    Shape shape = r->shapeKind();
    MeshId mesh = shape == Shape::Capsule ? capsule(r->size.y / r->size.x) : MeshId(shape);
    // Planes, and anything wider than the shadow's reach (the ground's slabs), cast no shadow.
    float radius = boundingRadius(*r, scale);
    Color color = r->drawColor();
    // An alpha of 2 marks a lamp: opaque, drawn at its colour without light (kLitFragment).
    if (color.a >= 1 && r->glowing(lightsOn)) {
      color = r->glowColor();
      color.a = kGlowAlpha;
    }
    batches_.add(mesh, makeInstance(pose, scale, color), pose.position, radius,
                 shape != Shape::Plane && radius < kShadowDistance);
    // The ghost: the same part where the ghost is, see-through (the blended pass) and casting
    // no shadow. Its pose is the part's pose relative to the object, put on the ghost's.
    if (ghost && list.under(node, *ghost->of)) {
      const Quat back = ghostOf.rotation.conjugate();
      // For example, with both unturned: the object at (0, 0, 0), its wheel at (1, 0, 2) and the
      // ghost at (100, 0, 0) give a ghost wheel at (101, 0, 2).
      const Pose at{ghost->pose.position + ghost->pose.rotation * (back * (pose.position - ghostOf.position)),
                    ghost->pose.rotation * (back * pose.rotation)};
      if (!isFinite(at.position)) continue;
      Color c = r->drawColor();
      // Capped below 1 so that a ghost asked for at full strength still goes to the blended pass.
      // Its colour comes from drawColor(), so a lit lamp does not glow on the ghost.
      c.a *= std::clamp(ghost->alpha, 0.0f, 0.99f);
      batches_.add(mesh, makeInstance(at, scale, c), at.position, radius, false);
    }
  }
  for (const auto& [b, node] : list.groundBoxes()) {
    if (!b->activeAndEnabled()) continue;
    const Pose& pose = poses_[size_t(node)];
    Vec3 localScale = list.nodeObjects()[size_t(node)]->localScale();
    Vec3 scale = times(b->size, localScale);
    Vec3 centre = pose.position + pose.rotation * times(b->centre, localScale);
    if (!isFinite(centre) || !isFinite(scale)) continue;
    batches_.add(MeshId(Shape::Box), makeInstance({centre, pose.rotation}, scale, kGroundGrey), centre,
                 0.5f * length(scale), false);
  }
  for (const auto& [f, node] : list.heightFields()) {
    if (!f->activeAndEnabled()) continue;
    const Pose& pose = poses_[size_t(node)];
    if (!isFinite(pose.position)) continue;
    MeshId mesh = fieldMesh(*f);
    // The mesh is fetched first because fieldMesh() may grow meshes_, and its radius is read
    // afterwards by id. The vertices are drawn at scale 1; the object's local scale is not
    // applied.
    batches_.add(mesh, makeInstance(pose, {1, 1, 1}, Color{}), pose.position, meshes_[mesh].radius, false);
  }
  for (const auto& [road, node] : list.roads()) {
    if (!road->activeAndEnabled()) continue;
    const Pose& pose = poses_[size_t(node)];
    if (!isFinite(pose.position)) continue;
    MeshId mesh = roadMesh(*road, pose);
    batches_.add(mesh, makeInstance(pose, {1, 1, 1}, Color{}), pose.position, meshes_[mesh].radius, false);
  }
}

void SceneRenderer::gatherSprites(const SceneDrawList& list, Vec3 eye, const Frustum& view) {
  sprites_.clear();
  for (const auto& [s, node] : list.worldSprites()) {
    // Written as !(alpha > 0) so that a NaN is skipped too.
    if (!s->drawn() || !(s->alpha > 0)) continue;
    const Pose& pose = poses_[size_t(node)];
    Vec3 ls = list.nodeObjects()[size_t(node)]->localScale();
    Vec3 scale{s->width * ls.x, s->height * ls.y, 1};
    if (!isFinite(pose.position) || !isFinite(scale)) continue;
    if (!view.seesSphere(pose.position, 0.5f * std::hypot(scale.x, scale.y))) continue;
    Quat turn = pose.rotation;
    if (s->billboard) {
      // Upright, its face toward the camera: its forward is the way the camera looks at it.
      Vec3 away = pose.position - eye;
      // Seen from straight above or below there is no level direction to face, so the sprite takes
      // the identity rotation.
      turn = std::fabs(away.x) + std::fabs(away.z) > 1e-6f ? Quat::lookRotation({away.x, 0, away.z}) : Quat{};
    }
    const TextureCache::Image* img = s->image.empty() ? nullptr : &images_.image(s->image);
    GLuint texture = img && img->texture ? img->texture : white_;
    Vec3 d = pose.position - eye;
    sprites_.push_back({dot(d, d), texture, makeInstance({pose.position, turn}, scale, s->rgba())});
  }
  // Farthest first, since blending needs what lies behind to be drawn already. The stable sort
  // keeps scene order between equal distances, so sprites at the same spot do not swap from frame
  // to frame.
  std::stable_sort(sprites_.begin(), sprites_.end(), [](const SpriteDraw& a, const SpriteDraw& b) {
    return a.distance2 > b.distance2;
  });
}

// Reaches a later part of the instance buffer by moving the attribute pointers instead of passing
// a base instance to the draw. For first = 10 the third attribute starts at 10 * sizeof(Instance)
// + 32 bytes. The buffer holding the instances must already be bound to GL_ARRAY_BUFFER.
void SceneRenderer::pointInstances(GLuint vao, uint32_t first) {
  gl_.bindVertexArray(vao);
  const size_t base = size_t(first) * sizeof(Instance);
  for (GLuint a = 0; a < 4; ++a)
    gl_.vertexAttribPointer(kFirstInstanceAttribute + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(base + a * 4 * sizeof(float)));
}

void SceneRenderer::drawRanges(const std::vector<DrawRange>& ranges, bool cullBackFaces) {
  // The ranges index the buffer that draw() uploaded from batches_. Binding a vertex array leaves
  // GL_ARRAY_BUFFER alone, so one bind serves the whole loop.
  gl_.bindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (const DrawRange& r : ranges) {
    const GpuMesh& mesh = meshes_[r.mesh];
    if (mesh.indexCount == 0) continue;
    if (cullBackFaces && !mesh.twoSided) gl_.enable(GL_CULL_FACE);
    else gl_.disable(GL_CULL_FACE);
    // Meshes wind counter-clockwise about their outward normals by the right-hand rule;
    // the world's axes are left-handed (+X right, +Y up, +Z forward), so on screen an
    // outside face winds clockwise. A mirrored instance winds the other way round.
    gl_.frontFace(r.mirrored ? GL_CCW : GL_CW);
    pointInstances(mesh.vao, r.first);
    gl_.drawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(r.count));
    ++stats_.drawCalls;
  }
  gl_.frontFace(GL_CCW);
  gl_.disable(GL_CULL_FACE);
}

void SceneRenderer::skyPass(const Sky& sky, const SceneObject& eye, float fov, float aspect) {
  const Quat rot = eye.rotation();
  // The vertical field of view sets tanY, and the aspect widens it: 90 degrees at 2:1 gives tanY =
  // 1 and tanX = 2. With the axes scaled so, screen coordinates of -1 to 1 reach exactly the edges
  // of the view.
  const float tanY = std::tan(0.5f * fov * kDegToRad), tanX = tanY * aspect;
  Vec3 f = rot * Vec3::forward(), r = rot * Vec3::right() * tanX, u = rot * Vec3::up() * tanY;
  gl_.useProgram(sky_);
  gl_.uniform3f(skyU_.forward, f.x, f.y, f.z);
  gl_.uniform3f(skyU_.right, r.x, r.y, r.z);
  gl_.uniform3f(skyU_.up, u.x, u.y, u.z);
  gl_.uniform3f(skyU_.horizon, sky.horizon.r, sky.horizon.g, sky.horizon.b);
  gl_.uniform3f(skyU_.zenith, sky.zenith.r, sky.zenith.g, sky.zenith.b);
  gl_.uniform3f(skyU_.towardSun, sky.towardSun.x, sky.towardSun.y, sky.towardSun.z);
  // A plain sky stays its one colour; a gradient sky shows the sun.
  gl_.uniform1f(skyU_.glow, sky.gradient ? 1.0f : 0.0f);
  gl_.depthMask(GL_FALSE);
  gl_.bindVertexArray(skyVao_);
  // The triangle lies at depth 1, so it passes against the cleared depth because draw() sets
  // GL_LEQUAL; with GL_LESS no sky would show.
  gl_.drawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  gl_.depthMask(GL_TRUE);
}

// Quads facing the camera (sprites, particles): their instances uploaded, the sprite program
// with the view and the haze, blended over the scene without writing depth.
void SceneRenderer::beginQuads(const std::vector<Instance>& instances, const Mat4& viewProjection, Vec3 eye,
                               const Sky& sky) {
  // Leaves blending on and depth writes off; spritePass() and particlePass() bind their texture,
  // draw and then put both back. The upload replaces the buffer's old contents, so the two passes
  // can share it one after the other.
  gl_.bindBuffer(GL_ARRAY_BUFFER, spriteInstanceVbo_);
  gl_.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STREAM_DRAW);
  gl_.useProgram(sprite_);
  gl_.uniformMatrix4fv(spriteU_.viewProjection, 1, GL_FALSE, viewProjection.m);
  gl_.uniform3f(spriteU_.eye, eye.x, eye.y, eye.z);
  gl_.uniform3f(spriteU_.fogColor, sky.horizon.r, sky.horizon.g, sky.horizon.b);
  gl_.uniform1f(spriteU_.fogDensity, sky.fogDensity);
  gl_.uniform1i(spriteU_.texture, 0);
  gl_.activeTexture(GL_TEXTURE0);
  gl_.enable(GL_BLEND);
  gl_.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl_.depthMask(GL_FALSE);
}

void SceneRenderer::spritePass(const Mat4& viewProjection, Vec3 eye, const Sky& sky) {
  if (sprites_.empty()) return;
  spriteInstances_.clear();
  for (const SpriteDraw& s : sprites_) spriteInstances_.push_back(s.instance);
  beginQuads(spriteInstances_, viewProjection, eye, sky);
  // Farthest first; neighbours showing the same image share a draw.
  for (size_t i = 0; i < sprites_.size();) {
    // Sharing among neighbours alone keeps the far-to-near order: images A A B A make three draws,
    // not two.
    size_t j = i + 1;
    while (j < sprites_.size() && sprites_[j].texture == sprites_[i].texture) ++j;
    gl_.bindTexture(GL_TEXTURE_2D, sprites_[i].texture);
    pointInstances(spriteVao_, uint32_t(i));
    gl_.drawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(j - i));
    ++stats_.drawCalls;
    i = j;
  }
  // glClear leaves the depth buffer alone while its mask is off, and draw() clears without setting
  // the mask when there is no camera.
  gl_.depthMask(GL_TRUE);
  gl_.disable(GL_BLEND);
}

// Groups the particles by kind, uploads the groups end to end and draws one range for each kind
// that has some. Kinds come in array order, and particles are not sorted by distance.
void SceneRenderer::particlePass(const Mat4& viewProjection, Vec3 eye, Quat eyeTurn, const Sky& sky,
                                 const Frustum& view) {
  if (!particles_ || particles_->particles().empty()) return;
  for (auto& list : particleInstances_) list.clear();
  for (const Particle& p : particles_->particles()) {
    const float t = p.age / p.life;
    const float size = p.size + p.grow * t;
    if (!view.seesSphere(p.position, size)) continue;
    // Clouds thin out as they spread; solid bits stay whole until their last fifth.
    Color c = p.color;
    const bool cloud = p.kind == ParticleKind::Dust || p.kind == ParticleKind::Smoke || p.kind == ParticleKind::Splash;
    // At t = 0.9 a solid bit has 5 * 0.1 = 0.5 of its alpha left, a cloud 0.1.
    c.a *= cloud ? 1 - t : std::min(1.0f, 5 * (1 - t));
    // Square to the view: the quad lies in the camera's own x-y plane.
    particleInstances_[int(p.kind)].push_back(makeInstance({p.position, eyeTurn}, {size, size, 1}, c));
  }
  particleUpload_.clear();
  // The same order as the drawing loop below, which finds its ranges by adding up sizes: groups of
  // 3 and 2 start at 0 and 3.
  for (const auto& list : particleInstances_) particleUpload_.insert(particleUpload_.end(), list.begin(), list.end());
  if (particleUpload_.empty()) return;
  beginQuads(particleUpload_, viewProjection, eye, sky);
  gl_.bindTexture(GL_TEXTURE_2D, white_);
  uint32_t first = 0;
  for (const auto& list : particleInstances_) {
    if (list.empty()) continue;
    pointInstances(spriteVao_, first);
    gl_.drawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(list.size()));
    ++stats_.drawCalls;
    first += uint32_t(list.size());
  }
  gl_.depthMask(GL_TRUE);
  gl_.disable(GL_BLEND);
}

void SceneRenderer::draw(const Scene& scene, const Camera* camera, const SceneDrawList& list, int width, int height) {
  const Clock::time_point began = Clock::now();
  stats_ = RenderStats{};
  // A new scene start drops the caches keyed by part addresses before gather() looks anything up
  // in them.
  if (sceneSerial_ != list.sceneSerial()) {
    forgetScene();
    sceneSerial_ = list.sceneSerial();
  }
  gl_.bindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_.viewport(0, 0, width, height);
  // A window can have a height of 0, which the aspect below would divide by. With no camera the
  // frame is just the horizon colour.
  if (!camera || width <= 0 || height <= 0) {
    Color sky = scene.skyMaterial() ? scene.skyMaterial()->horizonColor() : kDefaultSky;
    gl_.clearColor(sky.r, sky.g, sky.b, 1);
    gl_.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }

  // Camera fields are checked when the scene loads; a script may still write nonsense.
  float fov = std::isfinite(camera->fieldOfView) ? std::clamp(camera->fieldOfView, 1.0f, 179.0f) : 60.0f;
  // The projection needs a near clip above 0 and a far clip beyond it; values that break this fall
  // back to 0.3 and to the near clip plus 1000.
  float nearClip = std::isfinite(camera->nearClip) && camera->nearClip > 0 ? camera->nearClip : 0.3f;
  float farClip = std::isfinite(camera->farClip) && camera->farClip > nearClip ? camera->farClip : nearClip + 1000;
  const float aspect = float(width) / float(height);
  const SceneObject& eyeObject = camera->object();
  const Vec3 eye = eyeObject.position();
  const Quat eyeTurn = eyeObject.rotation();
  const Mat4 viewProjection = perspective(fov, aspect, nearClip, farClip) * viewMatrix(eye, eyeTurn);
  const Sky sky = skyOf(scene, farClip);

  // 1. Walk: poses, culling, batches.
  list.worldPoses(poses_);
  const float shadowDistance = std::min(kShadowDistance, farClip);
  // With the near clip at half the shadow distance or more, little depth is left to fit a map to,
  // so the frame goes without shadows and begin() gets no light volume.
  const bool shadows = shadowDistance > nearClip * 2;
  ShadowFit fit;
  Frustum lightVolume;
  if (shadows) {
    fit = fitShadow({eye, eyeTurn, fov, aspect, nearClip}, shadowDistance, sky.towardSun, kShadowMapSize, kShadowReach);
    // The light's own frustum is kept beside the camera's because something out of view can still
    // throw its shadow into it.
    lightVolume = Frustum::of(fit.viewProjection);
  }
  const Frustum view = Frustum::of(viewProjection);
  batches_.begin(view, shadows ? &lightVolume : nullptr, eye);
  gather(list, sky.lightsOn);
  batches_.finish();
  gatherSprites(list, eye, view);
  stats_.things = batches_.added() + uint32_t(list.worldSprites().size());
  stats_.seen = batches_.seen() + uint32_t(sprites_.size());
  stats_.walkSeconds = secondsSince(began);

  // 2. Upload the instances, then the shadow pass.
  const Clock::time_point submitted = Clock::now();
  const auto& instances = batches_.instances();
  gl_.bindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  gl_.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data(), GL_STREAM_DRAW);
  gl_.enable(GL_DEPTH_TEST);
  gl_.depthFunc(GL_LEQUAL);
  gl_.depthMask(GL_TRUE);
  gl_.disable(GL_BLEND);
  const bool casting = shadows && !batches_.shadow().empty();
  if (casting) {
    gl_.bindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl_.viewport(0, 0, kShadowMapSize, kShadowMapSize);
    gl_.clear(GL_DEPTH_BUFFER_BIT);
    gl_.useProgram(depth_);
    gl_.uniformMatrix4fv(depthViewProjection_, 1, GL_FALSE, fit.viewProjection.m);
    gl_.enable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths a little away from the light, more on steep faces, so that a lit
    // surface does not shadow itself through rounding.
    gl_.polygonOffset(1.5f, 3.0f);
    drawRanges(batches_.shadow(), true);
    gl_.disable(GL_POLYGON_OFFSET_FILL);
    gl_.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.viewport(0, 0, width, height);
  }

  // 3. The main pass: opaque things, the sky behind them, glass, sprites.
  gl_.clearColor(sky.horizon.r, sky.horizon.g, sky.horizon.b, 1);
  gl_.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl_.useProgram(lit_);
  gl_.uniformMatrix4fv(litU_.viewProjection, 1, GL_FALSE, viewProjection.m);
  Mat4 shadowMatrix = toShadowTexture(fit.viewProjection);
  gl_.uniformMatrix4fv(litU_.shadowMatrix, 1, GL_FALSE, shadowMatrix.m);
  gl_.uniform3f(litU_.towardSun, sky.towardSun.x, sky.towardSun.y, sky.towardSun.z);
  gl_.uniform3f(litU_.sunColor, sky.sunColor.x, sky.sunColor.y, sky.sunColor.z);
  Vec3 skyLight = lerp(Vec3{1, 1, 1}, rgb(sky.zenith), 0.45f) * (kSkyLightShare * sky.daylight);
  Vec3 groundLight = lerp(kGroundBounce, rgb(sky.horizon), 0.35f) * (kGroundLightShare * sky.daylight);
  gl_.uniform3f(litU_.skyLight, skyLight.x, skyLight.y, skyLight.z);
  gl_.uniform3f(litU_.groundLight, groundLight.x, groundLight.y, groundLight.z);
  gl_.uniform3f(litU_.eye, eye.x, eye.y, eye.z);
  gl_.uniform3f(litU_.fogColor, sky.horizon.r, sky.horizon.g, sky.horizon.b);
  gl_.uniform1f(litU_.fogDensity, sky.fogDensity);
  gl_.activeTexture(GL_TEXTURE0);
  gl_.bindTexture(GL_TEXTURE_2D, shadowTexture_);
  gl_.uniform1i(litU_.shadowMap, 0);
  gl_.uniform1f(litU_.shadowOn, casting ? 1.0f : 0.0f);
  gl_.uniform1f(litU_.shadowTexel, 1.0f / float(kShadowMapSize));
  gl_.uniform2f(litU_.shadowFade, 0.8f * shadowDistance, shadowDistance);
  // Moves the looked-up point one and a half shadow texels off the surface, which works together
  // with the polygon offset against self-shadowing.
  gl_.uniform1f(litU_.normalOffset, 1.5f * fit.texelMetres);
  drawRanges(batches_.opaque(), true);

  skyPass(sky, eyeObject, fov, aspect);

  if (!batches_.blended().empty()) {
    // The uniforms set above stay with the program, and the shadow map is still on unit 0, as the
    // sky binds no texture. The sprite and particle passes replace that binding, so they have to
    // come later.
    gl_.useProgram(lit_);
    gl_.enable(GL_BLEND);
    gl_.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_.depthMask(GL_FALSE);
    drawRanges(batches_.blended(), true);
    gl_.depthMask(GL_TRUE);
    gl_.disable(GL_BLEND);
  }
  spritePass(viewProjection, eye, sky);
  particlePass(viewProjection, eye, eyeTurn, sky, view);

  gl_.bindTexture(GL_TEXTURE_2D, 0);
  gl_.bindVertexArray(0);
  gl_.disable(GL_DEPTH_TEST);
  // This is the time spent issuing the calls; the GPU may still be working on them.
  stats_.submitSeconds = secondsSince(submitted);
}

}  // namespace terminus::sdl
