#pragma once
// Matrices for drawing: column-major, as GL reads them. The world is +X right, +Y up,
// +Z forward; the view matrix maps it into GL's eye space (looking down -Z), so a
// camera's forward is the middle of the picture and its right is the picture's right.
#include "platform/math.h"

namespace terminus::sdl {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  Mat4 operator*(const Mat4& o) const;
  /// The point p through this matrix, with the w it ends with (1 for affine matrices).
  void apply(Vec3 p, float out[4]) const;
};

/// 3x3, column-major: the normal matrix of a model.
struct Mat3 {
  float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

/// Position, then rotation, then scale (applied to the shape in that reverse order).
Mat4 modelMatrix(Vec3 position, Quat rotation, Vec3 scale);
/// Turns the shape's normals into world normals for modelMatrix(_, rotation, scale): the
/// rotation times the inverse scale (zero scales leave their axis flat, not infinite).
Mat3 normalMatrix(Quat rotation, Vec3 scale);
/// World to eye space for a camera at `position` turned by `rotation`.
Mat4 viewMatrix(Vec3 position, Quat rotation);
/// Perspective with a vertical field of view in degrees; `aspect` is width / height.
Mat4 perspective(float fieldOfViewDegrees, float aspect, float nearClip, float farClip);
/// Orthographic: eye-space x in [-halfWidth, halfWidth], y in [-halfHeight, halfHeight],
/// and depth from nearClip to farClip in front of the eye.
Mat4 orthographic(float halfWidth, float halfHeight, float nearClip, float farClip);

/// The six planes of the volume a view-projection matrix sees (left, right, bottom, top,
/// near, far), each a x + b y + c z + d >= 0 inside, normalised so d is a distance.
struct Frustum {
  float planes[6][4] = {};

  static Frustum of(const Mat4& viewProjection);
  /// False only when the whole sphere lies outside one of the planes.
  bool seesSphere(Vec3 centre, float radius) const;
};

}  // namespace terminus::sdl
