#include "platform/math.h"

#include <algorithm>

namespace terminus {

Quat Quat::axisAngle(Vec3 axis, float degrees) {
  Vec3 a = normalize(axis);
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {std::cos(half), a.x * s, a.y * s, a.z * s};
}

// axisAngle about one of the unit axes (already of length one), giving the same bits: a
// turn of zero degrees skips the sine and cosine, whose values there are exact (sin of a
// signed zero is that zero, its cosine one). A spinner turns about one axis every frame.
static Quat aboutUnitAxis(Vec3 a, float degrees) {
  float half = degrees * kDegToRad * 0.5f;
  float s = half == 0 ? half : std::sin(half);
  float c = half == 0 ? 1.0f : std::cos(half);
  return {c, a.x * s, a.y * s, a.z * s};
}

// A number that the identity's rotate gives back unchanged: finite, and not a negative zero.
static bool plainForIdentity(float f) { return std::isfinite(f) && !(f == 0.0f && std::signbit(f)); }

Quat Quat::fromEuler(Vec3 deg) {
  return aboutUnitAxis(Vec3::up(), deg.y) * aboutUnitAxis(Vec3::right(), deg.x) *
         aboutUnitAxis(Vec3::forward(), deg.z);
}

Vec3 Quat::rotate(Vec3 v) const {
  // The identity (a parent that is not turned, most of a level's folders): every term the
  // sums add to v is a zero, so v comes back to the bit, unless a part of v is a negative
  // zero (adding a positive zero makes it positive) or not finite (a zero times it is NaN).
  if (w == 1.0f && x == 0.0f && y == 0.0f && z == 0.0f && plainForIdentity(v.x) && plainForIdentity(v.y) &&
      plainForIdentity(v.z))
    return v;
  Vec3 u{x, y, z};
  Vec3 t = cross(u, v) * 2.0f;
  return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
  float n = w * w + x * x + y * y + z * z;
  // Of length one to the last bit (a rotation read back and not turned since, the identity,
  // a quarter turn): the root is 1 and dividing by it changes no bit, so the division's
  // latency is skipped.
  if (n == 1.0f) return *this;
  float l = std::sqrt(n);
  if (l < 1e-12f) return {};
  return {w / l, x / l, y / l, z / l};
}

static float wrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // A tiny negative angle can round up to exactly 360 in the addition above; this brings it back
  // to 0, while -90 simply becomes 270.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

Vec3 Quat::euler() const {
  // R = Ry(yaw) Rx(pitch) Rz(roll). Row 1 column 2 of R is -sin(pitch).
  Quat q = normalized();
  float m12 = 2.0f * (q.y * q.z - q.w * q.x);
  float sinPitch = std::clamp(-m12, -1.0f, 1.0f);
  float pitch, yaw, roll;
  // Beyond about 89.7 degrees of pitch, both atan2 arguments for yaw and for roll shrink towards
  // zero.
  if (std::fabs(sinPitch) < 0.99999f) {
    pitch = std::asin(sinPitch);
    yaw = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    roll = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  } else {
    // Gimbal lock: fold roll into yaw.
    pitch = sinPitch > 0 ? 1.5707963f : -1.5707963f;
    yaw = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    roll = 0;
  }
  return {wrapDegrees(pitch * kRadToDeg), wrapDegrees(yaw * kRadToDeg), wrapDegrees(roll * kRadToDeg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = normalize(forward);
  if (length(f) < 0.5f) return {};
  Vec3 r = normalize(cross(up, f));
  // With `up` parallel to the view direction the cross product vanishes, so +Z stands in as the
  // reference.
  if (length(r) < 0.5f) r = normalize(cross(Vec3::forward(), f));
  Vec3 u = cross(f, r);
  // Columns of the rotation matrix are r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // The branches pick a quaternion component that is not small, because s is four times that
  // component and divides the others.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
  }
  return q.normalized();
}

float angleBetween(Quat a, Quat b) {
  Quat d = a.conjugate() * b;
  // q and -q are the same rotation, so the sign of w is dropped. A w of 0.7071 gives 2 x 45 = 90
  // degrees.
  float w = std::clamp(std::fabs(d.normalized().w), 0.0f, 1.0f);
  return 2.0f * std::acos(w) * kRadToDeg;
}

Quat slerp(Quat a, Quat b, float t) {
  float c = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  // Negating b keeps its rotation but makes the blend take the shorter way round.
  if (c < 0) {
    b = {-b.w, -b.x, -b.y, -b.z};
    c = -c;
  }
  // Nearly equal rotations make sin(th) almost zero, so they are blended linearly and
  // renormalized.
  if (c > 0.9995f) {
    Quat r{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    return r.normalized();
  }
  float th = std::acos(c);
  float sa = std::sin((1 - t) * th) / std::sin(th), sb = std::sin(t * th) / std::sin(th);
  return Quat{a.w * sa + b.w * sb, a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb}.normalized();
}

}  // namespace terminus
