#include "world/camtwo.h"

#include <algorithm>
#include <cmath>

namespace terminus {

namespace {

constexpr int kFiveKeyView = 4;

/// `own` moved the fraction t of the way to `target`, the shorter way round: the gap is
/// wrapped into (-180, 180].
float blendAngle(float own, float target, float t) {
  float d = std::fmod(target - own, 360.0f);
  if (d < 0) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  return own + d * t;
}

}  // namespace

void Camtwo::onFrame() {
  if (a == 0 || a == 1 || a == 2) currentView = views[a];
  if (input().keyDown(Key::Num5)) currentView = views[kFiveKeyView];
}

void Camtwo::onAfterFrame() {
  // A scene that opens with `a` outside the buttons' views has chosen none: the camera
  // stays where the scene put it.
  if (!currentView) return;
  const float t = std::clamp(float(time().deltaTime()) * transitionSpeed, 0.0f, 1.0f);
  SceneObject& camera = object();
  const Vec3 position = camera.position();
  camera.setPosition(position + (currentView->position() - position) * t);
  const Vec3 own = camera.eulerAngles();
  const Vec3 target = currentView->eulerAngles();
  camera.setEulerAngles({blendAngle(own.x, target.x, t), blendAngle(own.y, target.y, t), blendAngle(own.z, target.z, t)});
}

void Camtwo::Next() {
  if (a == 0) {
    a = 1;
    prevbtn->setActive(true);
  } else if (a == 1) {
    a = 2;
  } else if (a == 2) {
    a = 0;
    prevbtn->setActive(false);
  }
}

void Camtwo::Previo() {
  if (a == 1) prevbtn->setActive(false);
  --a;
}

}  // namespace terminus
