#pragma once
// Where the sun's shadow map looks: one orthographic view along the sunlight, fitted
// round the part of the camera's view within `distance` of the eye. The fit is a sphere
// round that slice, so its size never changes as the camera turns, and its middle moves
// in whole shadow-map texels, so the shadows' edges stand still while the camera moves.
#include "backends/sdl/view_math.h"

namespace terminus::sdl {

struct ShadowFit {
  Mat4 viewProjection;   ///< world to the light's clip space
  float texelMetres = 0; ///< how wide one shadow-map texel is on the ground, m
  float radius = 0;      ///< m, half the map's width
};

struct ShadowCamera {
  Vec3 eye;
  Quat rotation;
  float fieldOfView = 60;  ///< vertical, degrees
  float aspect = 1;        ///< width / height
  float nearClip = 0.3f;
};

/// `towardSun` is a unit vector toward the light; `distance` (m, above nearClip) how far
/// from the eye shadows are drawn; `reachTowardSun` how far beyond the fitted sphere, up
/// the light, casters are still caught (tall things standing outside the view).
ShadowFit fitShadow(const ShadowCamera& camera, float distance, Vec3 towardSun, int mapSize, float reachTowardSun);

}  // namespace terminus::sdl
