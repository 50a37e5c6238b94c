/*
 * Yaw follows frame time: at speed 90, a 0.02 s frame adds 1.8 degrees.
 */
#include "world/rotate.h"

namespace terminus {

void Rotate::onFrame() { object().turn({0, speed * float(time().deltaTime()), 0}); }

}  // namespace terminus
