// Spinners: the turn each one gives its object per second of frames, about which of the
// object's own axes, at 30 and 60 frames per second and at other time scales. Each object
// is tilted under a tilted parent, so a turn about a world axis would show.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/frame_loop.h"
#include "engine/host.h"
#include "game/register_game.h"
#include "world/rotate.h"

using namespace terminus;

namespace {

struct SpinCase {
  const char* kind;
  Vec3 axis;  // the object's own axis it must turn about
  int framesPerSecond;
  double timeScale;
  float degreesPerSecond;
  float rotateSpeed = 0;  // Rotate's field
};

std::string caseName(const SpinCase& c) {
  return std::string(c.kind) + " at " + std::to_string(c.framesPerSecond) + " fps, time scale " +
         std::to_string(c.timeScale) + (std::string(c.kind) == "Rotate" ? ", speed " + std::to_string(c.rotateSpeed) : "");
}

struct Turned {
  float degrees = 0;   // signed, about the expected own axis
  float offAxis = 0;   // the largest turn seen about any other axis, per frame
};

/// One second of frames of the spinner on a tilted object; the sum of each frame's turn.
Turned spinForOneSecond(const SpinCase& c) {
  Host host{HostOptions{.registerGame = registerGame}};
  host.log().setQuiet(true);
  auto scene = host.engine().newScene("spinners");
  SceneObject& stand = scene->create("Stand");
  stand.setLocalEulerAngles({20, 35, -10});
  SceneObject& prop = scene->create("Prop", &stand);
  prop.setLocalEulerAngles({-15, 70, 25});
  auto part = host.registry().find(c.kind)->create();
  if (auto* rotate = dynamic_cast<Rotate*>(part.get())) rotate->speed = c.rotateSpeed;
  scene->addPart(prop, std::move(part));
  host.engine().startScene(std::move(scene));
  host.engine().clock().setTimeScale(c.timeScale);

  Turned out;
  Quat before = prop.rotation();
  for (int f = 0; f < c.framesPerSecond; ++f) {
    host.engine().frame(1.0 / c.framesPerSecond);
    // This frame's turn in the object's own frame: before * r = after.
    Quat r = before.conjugate() * prop.rotation();
    Vec3 v{r.x, r.y, r.z};
    float along = dot(v, c.axis);
    out.degrees += 2 * std::atan2(along, r.w) * kRadToDeg;
    out.offAxis = std::max(out.offAxis, 2 * std::asin(std::min(1.0f, length(v - c.axis * along))) * kRadToDeg);
    before = prop.rotation();
  }
  return out;
}

}  // namespace

TEST(Spinners, EachTurnsAboutItsOwnAxisAtItsRate) {
  const Vec3 x = Vec3::right(), y = Vec3::up(), z = Vec3::forward();
  const SpinCase cases[] = {
      {"Rotate", y, 60, 1, 45, 45},
      {"Rotate", y, 30, 1, 45, 45},
      {"Rotate", y, 60, 1, 0, 0},
      {"Rotate", y, 60, 1, -30, -30},
      {"Rotate", y, 60, 0.5, 22.5f, 45},
      {"Rotate", y, 60, 0, 0, 45},
      {"Rotate2", y, 60, 1, 20},
      {"Rotate2", y, 30, 1, 20},
      {"Rotate2", y, 60, 0, 0},
      {"Rotater", z, 60, 1, 20},
      {"Rotater", z, 30, 1, 20},
      {"Rotater", z, 60, 0, 0},
      {"innertire", z, 30, 1, 80},
      {"innertire", z, 60, 1, 80},
      {"innertire", z, 60, 0, 0},
      {"tirerotation", z, 30, 1, -80},
      {"tirerotation", z, 60, 1, -80},
      {"tirerotation", z, 60, 0, 0},
      // 15 degrees a frame, frame time not applied: 450 at 30 fps, 900 at 60, even frozen.
      {"RotateTyre", x, 30, 1, 450},
      {"RotateTyre", x, 60, 1, 900},
      {"RotateTyre", x, 60, 0, 900},
      {"RotateTyre", x, 60, 0.5, 900},
  };
  for (const SpinCase& c : cases) {
    SCOPED_TRACE(caseName(c));
    Turned t = spinForOneSecond(c);
    EXPECT_NEAR(t.degrees, c.degreesPerSecond, 0.05);
    EXPECT_LT(t.offAxis, 0.01);
  }
}
