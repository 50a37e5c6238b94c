#include "backends/sdl/shadow_fit.h"

#include <algorithm>
#include <cmath>

namespace terminus::sdl {

ShadowFit fitShadow(const ShadowCamera& c, float distance, Vec3 towardSun, int mapSize, float reachTowardSun) {
  // The slice's corners in the camera's own frame: x right, y up, z ahead.
  const float tanY = std::tan(0.5f * c.fieldOfView * kDegToRad), tanX = tanY * c.aspect;
  Vec3 corners[8];
  int k = 0;
  for (float d : {c.nearClip, distance})
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f}) corners[k++] = {sx * tanX * d, sy * tanY * d, d};
  // The sphere through them: its middle on the view axis, where the near and far corners
  // are equally far (or at the far end when that is nearer the far corners).
  float nearHalf2 = (tanX * tanX + tanY * tanY) * c.nearClip * c.nearClip;
  float farHalf2 = (tanX * tanX + tanY * tanY) * distance * distance;
  float z = std::min(distance, 0.5f * (distance + c.nearClip) + 0.5f * (farHalf2 - nearHalf2) / (distance - c.nearClip));
  float radius = 0;
  for (const Vec3& p : corners) radius = std::max(radius, length(p - Vec3{0, 0, z}));
  radius = std::ceil(radius);  // a whole metre: the same map size frame after frame

  Vec3 middle = c.eye + c.rotation * Vec3{0, 0, z};
  Quat light = Quat::lookRotation(-towardSun, std::fabs(towardSun.y) > 0.99f ? Vec3::forward() : Vec3::up());
  Vec3 right = light * Vec3::right(), up = light * Vec3::up(), ahead = light * Vec3::forward();
  const float texel = 2 * radius / float(mapSize);
  // The middle in the light's frame, snapped to whole texels across the light.
  float x = std::round(dot(middle, right) / texel) * texel;
  float y = std::round(dot(middle, up) / texel) * texel;
  Vec3 snapped = right * x + up * y + ahead * dot(middle, ahead);

  const float back = radius + reachTowardSun;
  Vec3 eye = snapped - ahead * back;
  ShadowFit fit;
  fit.viewProjection = orthographic(radius, radius, 0, back + radius) * viewMatrix(eye, light);
  fit.texelMetres = texel;
  fit.radius = radius;
  return fit;
}

}  // namespace terminus::sdl
