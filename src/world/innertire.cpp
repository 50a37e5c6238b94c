/*
 * Turns the wheel by speed times frame time: 0.02 s gives 1.6 degrees.
 */
#include "world/innertire.h"

namespace terminus {

namespace {
constexpr float kDegreesPerSecond = 80;
}  // namespace

void innertire::onFrame() { object().turn({0, 0, kDegreesPerSecond * float(time().deltaTime())}); }

}  // namespace terminus
