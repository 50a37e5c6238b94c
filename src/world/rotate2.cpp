/*
 * Yaw grows with scaled frame time: a 0.05 s frame adds 1 degree.
 */
#include "world/rotate2.h"

namespace terminus {

namespace {
constexpr float kDegreesPerSecond = 20;
}  // namespace

void Rotate2::onFrame() { object().turn({0, kDegreesPerSecond * float(time().deltaTime()), 0}); }

}  // namespace terminus
