#include "backends/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "backends/sdl/gl_program.h"
#include "backends/sdl/gl_window.h"
#include "backends/sdl/scene_draw_list.h"
#include "platform/box_collider.h"
#include "platform/camera.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/static_geometry.h"

namespace terminus::sdl {

namespace {

constexpr Color kPlainGrey{0.62f, 0.62f, 0.62f, 1};   // a Renderer without a material
constexpr Color kGroundGrey{0.40f, 0.40f, 0.42f, 1};  // collider-only ground boxes
constexpr Color kTerrainGreen{0.34f, 0.52f, 0.28f, 1};
const Vec3 kSunDirection = normalize(Vec3{-0.45f, 0.80f, -0.40f});  // toward the sun

const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uViewProjection * world;
}
)";

const char* kFragmentShader = R"(
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uSun;
uniform vec3 uEye;
uniform vec3 uSky;
uniform float uHaze;
out vec4 fragColor;
void main() {
  vec3 toEye = uEye - vWorld;
  vec3 n = normalize(vNormal);
  // Planes and open shapes are seen from both sides: light the side that faces us.
  if (dot(n, toEye) < 0.0) n = -n;
  float sun = max(dot(n, uSun), 0.0);
  float skyLight = 0.5 + 0.5 * n.y;
  vec3 lit = uColor.rgb * (0.30 + 0.25 * skyLight + 0.60 * sun);
  float haze = 1.0 - exp(-uHaze * length(toEye));
  fragColor = vec4(mix(lit, uSky, haze), uColor.a);
}
)";

Vec3 times(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

/// The scale of a unit shape that gives the Renderer's shape (see platform/renderer.h).
Vec3 shapeScale(const Renderer& r) {
  switch (r.shapeKind()) {
    case Shape::Box: return r.size;
    case Shape::Plane: return {r.size.x, 1, r.size.z};
    case Shape::Sphere: return {r.size.x, r.size.x, r.size.x};
    case Shape::Cylinder: return {r.size.x, r.size.y, r.size.x};
  }
  return r.size;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

std::unique_ptr<SceneRenderer> SceneRenderer::create(const GlWindow& window, std::string& error) {
  std::unique_ptr<SceneRenderer> r(new SceneRenderer(window.gl()));
  const GlApi& gl = r->gl_;
  r->program_ = buildProgram(gl, window.shaderHeader(), kVertexShader, kFragmentShader, error);
  if (!r->program_) {
    error = "scene shaders: " + error;
    return nullptr;
  }
  auto loc = [&](const char* name) { return gl.getUniformLocation(r->program_, name); };
  r->uViewProjection_ = loc("uViewProjection");
  r->uModel_ = loc("uModel");
  r->uNormalMatrix_ = loc("uNormalMatrix");
  r->uColor_ = loc("uColor");
  r->uSun_ = loc("uSun");
  r->uEye_ = loc("uEye");
  r->uSky_ = loc("uSky");
  r->uHaze_ = loc("uHaze");
  for (Shape s : {Shape::Box, Shape::Plane, Shape::Sphere, Shape::Cylinder})
    r->shapes_[int(s)] = r->upload(unitShapeMesh(s));
  return r;
}

SceneRenderer::~SceneRenderer() {
  for (auto& m : shapes_) release(m);
  for (auto& [field, m] : fields_) release(m);
  if (program_) gl_.deleteProgram(program_);
}

SceneRenderer::GpuMesh SceneRenderer::upload(const MeshData& data) {
  GpuMesh m;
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
  gl_.enableVertexAttribArray(0);
  gl_.vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl_.enableVertexAttribArray(1);
  gl_.vertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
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

void SceneRenderer::drawMesh(const GpuMesh& mesh, const Mat4& model, const Mat3& normals, Color color) {
  if (mesh.indexCount == 0) return;
  gl_.uniformMatrix4fv(uModel_, 1, GL_FALSE, model.m);
  gl_.uniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, normals.m);
  gl_.uniform4f(uColor_, color.r, color.g, color.b, color.a);
  gl_.bindVertexArray(mesh.vao);
  gl_.drawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
}

void SceneRenderer::submit(const GpuMesh& mesh, const Mat4& model, const Mat3& normals, Color color) {
  if (color.a <= 0) return;
  if (color.a < 1) blended_.push_back({&mesh, model, normals, color});
  else drawMesh(mesh, model, normals, color);
}

const SceneRenderer::GpuMesh* SceneRenderer::fieldMesh(const HeightField& field) {
  // Built once per scene, as the physics reads its grid once: what is drawn is what the
  // wheels meet.
  auto it = fields_.find(&field);
  if (it != fields_.end()) return &it->second;
  return &(fields_[&field] = upload(heightFieldMesh(field)));
}

void SceneRenderer::draw(const Scene& scene, const Camera* camera, const SceneDrawList& list, int width, int height) {
  if (fieldsSerial_ != list.sceneSerial()) {
    // The old scene's fields are gone; their addresses may come back as new parts.
    for (auto& [field, m] : fields_) release(m);
    fields_.clear();
    fieldsSerial_ = list.sceneSerial();
  }
  Color sky = scene.skyMaterial() ? scene.skyMaterial()->color : kDefaultSky;
  gl_.viewport(0, 0, width, height);
  gl_.clearColor(sky.r, sky.g, sky.b, 1);
  gl_.depthMask(GL_TRUE);
  gl_.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera || width <= 0 || height <= 0) return;

  // Camera fields are checked when the scene loads; a script may still write nonsense.
  float fov = std::isfinite(camera->fieldOfView) ? std::clamp(camera->fieldOfView, 1.0f, 179.0f) : 60.0f;
  float nearClip = std::isfinite(camera->nearClip) && camera->nearClip > 0 ? camera->nearClip : 0.3f;
  float farClip = std::isfinite(camera->farClip) && camera->farClip > nearClip ? camera->farClip : nearClip + 1000;
  const SceneObject& eye = camera->object();
  Vec3 eyePos = eye.position();
  Mat4 viewProjection = perspective(fov, float(width) / float(height), nearClip, farClip) * viewMatrix(eyePos, eye.rotation());

  gl_.enable(GL_DEPTH_TEST);
  gl_.depthFunc(GL_LEQUAL);
  gl_.disable(GL_BLEND);
  gl_.useProgram(program_);
  gl_.uniformMatrix4fv(uViewProjection_, 1, GL_FALSE, viewProjection.m);
  gl_.uniform3f(uSun_, kSunDirection.x, kSunDirection.y, kSunDirection.z);
  gl_.uniform3f(uEye_, eyePos.x, eyePos.y, eyePos.z);
  gl_.uniform3f(uSky_, sky.r, sky.g, sky.b);
  gl_.uniform1f(uHaze_, 1.5f / farClip);  // about 78% haze at the far clip
  blended_.clear();

  for (const Renderer* r : list.renderers()) {
    if (!r->activeAndEnabled()) continue;
    const SceneObject& o = r->object();
    Vec3 scale = times(shapeScale(*r), o.localScale());
    Vec3 pos = o.position();
    if (!finite(pos) || !finite(scale)) continue;
    Quat rot = o.rotation();
    submit(shapes_[int(r->shapeKind())], modelMatrix(pos, rot, scale), normalMatrix(rot, scale),
           r->material ? r->material->color : kPlainGrey);
  }
  for (const BoxCollider* b : list.groundBoxes()) {
    if (!b->activeAndEnabled()) continue;
    const SceneObject& o = b->object();
    Quat rot = o.rotation();
    Vec3 scale = times(b->size, o.localScale());
    Vec3 pos = o.position() + rot * times(b->centre, o.localScale());
    if (!finite(pos) || !finite(scale)) continue;
    submit(shapes_[int(Shape::Box)], modelMatrix(pos, rot, scale), normalMatrix(rot, scale), kGroundGrey);
  }
  for (const HeightField* f : list.heightFields()) {
    if (!f->activeAndEnabled()) continue;
    const SceneObject& o = f->object();
    Quat rot = o.rotation();
    Vec3 pos = o.position();
    if (!finite(pos)) continue;
    submit(*fieldMesh(*f), modelMatrix(pos, rot, {1, 1, 1}), normalMatrix(rot, {1, 1, 1}), kTerrainGreen);
  }

  if (!blended_.empty()) {
    gl_.enable(GL_BLEND);
    gl_.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_.depthMask(GL_FALSE);
    for (const Deferred& d : blended_) drawMesh(*d.mesh, d.model, d.normals, d.color);
    gl_.depthMask(GL_TRUE);
    gl_.disable(GL_BLEND);
  }
  gl_.bindVertexArray(0);
  gl_.disable(GL_DEPTH_TEST);
}

}  // namespace terminus::sdl
