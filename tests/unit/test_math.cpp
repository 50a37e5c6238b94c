#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "platform/math.h"

using namespace terminus;

namespace {
void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Math, EulerRoundTripsThroughQuaternions) {
  // The cases mix zero, angles close to a full turn, a half turn and a steep pitch of 80.
  const Vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 10}, {350, 270, 5}, {10, 180, 0}, {80, 20, 300}};
  for (Vec3 e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    Quat q = Quat::fromEuler(e);
    Vec3 back = q.euler();
    // Compare as rotations: Euler triples are not unique.
    EXPECT_LT(angleBetween(q, Quat::fromEuler(back)), 0.05f);
  }
}

TEST(Math, YawTurnsForwardToTheRight) {
  expectNear(Quat::fromEuler({0, 90, 0}) * Vec3::forward(), Vec3::right());
  expectNear(Quat::fromEuler({0, 90, 0}).euler(), {0, 90, 0});
  expectNear(Quat::lookRotation({1, 0, 0}) * Vec3::forward(), {1, 0, 0});
}

// fromEuler is yaw, then pitch, then roll about the unit axes, to the bit: replays and
// spinners rely on a turn giving what the three axis-angle turns give, zero turns (of
// either sign) included.
TEST(Math, EulerIsTheThreeAxisTurnsExactly) {
  const Vec3 cases[] = {{0, 0, 0},     {-0.0f, 0, -0.0f}, {0, 2.5f, 0},    {0, -0.0f, 7},     {1e-30f, 0, 0},
                        {-3, 0, 0},    {30, 45, 10},      {350, -270, 5},  {0.001f, 180, -90}, {0, 0, -123.4f}};
  for (Vec3 e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    Quat want = Quat::axisAngle(Vec3::up(), e.y) * Quat::axisAngle(Vec3::right(), e.x) *
                Quat::axisAngle(Vec3::forward(), e.z);
    Quat got = Quat::fromEuler(e);
    for (auto [g, w] : {std::pair{got.w, want.w}, {got.x, want.x}, {got.y, want.y}, {got.z, want.z}}) {
      EXPECT_EQ(g, w);
      EXPECT_EQ(std::signbit(g), std::signbit(w));
    }
  }
}

// The shortcuts (an unturned rotation's rotate, an already-unit rotation's normalized) give
// the bits the general sums give, signed zeros, infinities and NaN included.
TEST(Math, RotateAndNormalizedShortcutsKeepTheGeneralSumsBits) {
  auto sameBits = [](float a, float b) { return std::isnan(a) ? std::isnan(b) : a == b && std::signbit(a) == std::signbit(b); };
  auto generalRotate = [](Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
  };
  const float inf = INFINITY;
  const Vec3 vectors[] = {{1, 2, 3}, {0, 0, 0}, {-0.0f, 5, 0}, {0, -0.0f, -0.0f}, {-7, 1e-30f, 2},
                          {inf, 1, 0}, {1, -inf, 0}, {NAN, 0, 1}};
  const Quat turns[] = {Quat{}, {1, -0.0f, 0, -0.0f}, Quat::fromEuler({0, 90, 0}), Quat::fromEuler({10, 20, 30})};
  for (Quat q : turns)
    for (Vec3 v : vectors) {
      SCOPED_TRACE(testing::Message() << "q " << q.w << "," << q.x << "," << q.y << "," << q.z << " v " << v.x << ","
                                      << v.y << "," << v.z);
      Vec3 got = q.rotate(v), want = generalRotate(q, v);
      EXPECT_TRUE(sameBits(got.x, want.x) && sameBits(got.y, want.y) && sameBits(got.z, want.z));
    }
  const Quat unitOrNot[] = {Quat{}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, -0.0f, 0, 1},
                            Quat::fromEuler({10, 20, 30}), {2, 0, 0, 0}, {0.6f, 0.8f, 0, 0}};
  for (Quat q : unitOrNot) {
    float l = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    Quat got = q.normalized(), want{q.w / l, q.x / l, q.y / l, q.z / l};
    EXPECT_TRUE(sameBits(got.w, want.w) && sameBits(got.x, want.x) && sameBits(got.y, want.y) && sameBits(got.z, want.z))
        << q.w << "," << q.x << "," << q.y << "," << q.z;
  }
}
