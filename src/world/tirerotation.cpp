#include "world/tirerotation.h"

namespace terminus {

namespace {
constexpr float kDegreesPerSecond = -80;  // the opposite way to innertire
}  // namespace

void tirerotation::onFrame() { object().turn({0, 0, kDegreesPerSecond * float(time().deltaTime())}); }

}  // namespace terminus
