#pragma once
// Vectors and rotations of the scene. World axes: +X right, +Y up, +Z forward.
// Euler angles are in degrees and apply roll (Z), then pitch (X), then yaw (Y),
// each about the fixed world axes, so yaw alone turns an object on the ground.
#include <cmath>

namespace terminus {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vec3&) const = default;

  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
};

constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 v) { return std::sqrt(dot(v, v)); }
inline float distance(Vec3 a, Vec3 b) { return length(a - b); }
/// Unit vector along v; the zero vector stays zero.
inline Vec3 normalize(Vec3 v) {
  float l = length(v);
  return l > 1e-12f ? v / l : Vec3{};
}
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline bool isFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

/// Unit quaternion; rotations compose right to left: (a * b) applies b first.
struct Quat {
  float w = 1, x = 0, y = 0, z = 0;

  constexpr Quat() = default;
  constexpr Quat(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}

  static constexpr Quat identity() { return {}; }
  /// Rotation by `degrees` about `axis` (right-hand rule about the axis).
  static Quat axisAngle(Vec3 axis, float degrees);
  /// Rotation from Euler degrees (pitch about X, yaw about Y, roll about Z), applied Z, X, Y.
  static Quat fromEuler(Vec3 degrees);
  /// Rotation that turns +Z to `forward`, keeping `up` as near vertical as it can.
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

  constexpr Quat operator*(Quat o) const {
    return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
  }
  Vec3 rotate(Vec3 v) const;
  constexpr Quat conjugate() const { return {w, -x, -y, -z}; }
  /// Euler degrees in [0, 360) each, the inverse of fromEuler.
  Vec3 euler() const;
  Quat normalized() const;
  constexpr bool operator==(const Quat&) const = default;
};

inline Vec3 operator*(Quat q, Vec3 v) { return q.rotate(v); }
/// Angle between two rotations in degrees (0 to 180).
float angleBetween(Quat a, Quat b);
Quat slerp(Quat a, Quat b, float t);

}  // namespace terminus
