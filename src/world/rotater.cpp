/*
 * Roll grows with scaled frame time, so a full turn takes 18 seconds.
 */
#include "world/rotater.h"

namespace terminus {

namespace {
constexpr float kDegreesPerSecond = 20;
}  // namespace

void Rotater::onFrame() { object().turn({0, 0, kDegreesPerSecond * float(time().deltaTime())}); }

}  // namespace terminus
