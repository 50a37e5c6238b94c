/*
 * Builds the column-major matrices that take a point from a shape's own space through world and
 * eye space to clip space, and derives culling planes from them. Element (row, col) sits at m[col
 * * 4 + row] throughout, so the `cols` arrays read one matrix column after another. Since a
 * product applies its right operand first, the chain is projection * view * model. Frustum::of
 * takes the projection * view part and yields planes in world space.
 */
#include "backends/sdl/view_math.h"

#include <cmath>

namespace terminus::sdl {

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[col * 4 + k];
      r.m[col * 4 + row] = s;
    }
  return r;
}

void Mat4::apply(Vec3 p, float out[4]) const {
  for (int row = 0; row < 4; ++row) out[row] = m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row];
}

Mat4 modelMatrix(Vec3 position, Quat rotation, Vec3 scale) {
  Vec3 x = rotation * Vec3{1, 0, 0} * scale.x;
  Vec3 y = rotation * Vec3{0, 1, 0} * scale.y;
  Vec3 z = rotation * Vec3{0, 0, 1} * scale.z;
  Mat4 r;
  float cols[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y, position.z, 1};
  for (int i = 0; i < 16; ++i) r.m[i] = cols[i];
  return r;
}

Mat3 normalMatrix(Quat rotation, Vec3 scale) {
  // An axis scaled by 2 has its normals scaled by 0.5, so the result is generally not of unit
  // length.
  auto inv = [](float s) { return std::fabs(s) > 1e-8f ? 1.0f / s : 0.0f; };
  Vec3 x = rotation * Vec3{1, 0, 0} * inv(scale.x);
  Vec3 y = rotation * Vec3{0, 1, 0} * inv(scale.y);
  Vec3 z = rotation * Vec3{0, 0, 1} * inv(scale.z);
  return Mat3{{x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z}};
}

Mat4 viewMatrix(Vec3 position, Quat rotation) {
  Vec3 right = rotation * Vec3::right();
  Vec3 up = rotation * Vec3::up();
  Vec3 back = -(rotation * Vec3::forward());
  // Rows are the camera's axes; GL's eye space looks down -Z, hence `back`.
  Mat4 v;
  // The inverse of a rotation is its transpose, so the axes lie along the rows. The last column
  // moves the camera to the origin: unrotated at (0, 0, 5), a point at z = 5 ends at 0. This needs
  // a unit quaternion.
  float cols[16] = {right.x, up.x, back.x, 0, right.y, up.y, back.y, 0, right.z, up.z, back.z, 0,
                    -dot(right, position), -dot(up, position), -dot(back, position), 1};
  for (int i = 0; i < 16; ++i) v.m[i] = cols[i];
  return v;
}

Mat4 perspective(float fieldOfViewDegrees, float aspect, float nearClip, float farClip) {
  float f = 1.0f / std::tan(0.5f * fieldOfViewDegrees * kDegToRad);
  Mat4 p;
  // The -1 puts -z into w, the distance in front of the eye. At z = -nearClip the depth works out
  // to -nearClip over w = nearClip, hence -1; at farClip it is +1. Equal clips or a zero aspect
  // divide by zero.
  float cols[16] = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (farClip + nearClip) / (nearClip - farClip), -1,
                    0, 0, 2 * farClip * nearClip / (nearClip - farClip), 0};
  for (int i = 0; i < 16; ++i) p.m[i] = cols[i];
  return p;
}

Mat4 orthographic(float halfWidth, float halfHeight, float nearClip, float farClip) {
  Mat4 p;
  float cols[16] = {1 / halfWidth, 0, 0, 0, 0, 1 / halfHeight, 0, 0, 0, 0, -2 / (farClip - nearClip), 0,
                    0, 0, -(farClip + nearClip) / (farClip - nearClip), 1};
  for (int i = 0; i < 16; ++i) p.m[i] = cols[i];
  return p;
}

Frustum Frustum::of(const Mat4& vp) {
  // Each plane is the last row of the matrix plus or minus one of the others.
  auto row = [&](int r, int c) { return vp.m[c * 4 + r]; };
  Frustum f;
  for (int i = 0; i < 6; ++i) {
    // Planes 0 and 1 use row 0 (left, right), 2 and 3 row 1, 4 and 5 row 2. The even one comes
    // from x >= -w, the odd one from x <= w.
    int axis = i / 2;
    float sign = i % 2 == 0 ? 1.0f : -1.0f;
    float* p = f.planes[i];
    for (int c = 0; c < 4; ++c) p[c] = row(3, c) + sign * row(axis, c);
    float n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (n > 0)
      for (int c = 0; c < 4; ++c) p[c] /= n;
  }
  return f;
}

bool Frustum::seesSphere(Vec3 c, float radius) const {
  // A sphere beyond a corner can pass each plane's test and still be out of view, so true means
  // "perhaps visible".
  for (const auto& p : planes)
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
  return true;
}

}  // namespace terminus::sdl
