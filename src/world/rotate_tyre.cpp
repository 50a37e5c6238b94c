/*
 * Adds a fixed angle each frame, so 24 frames make one full turn.
 */
#include "world/rotate_tyre.h"

namespace terminus {

namespace {
constexpr float kDegreesPerFrame = 15;
}  // namespace

void RotateTyre::onFrame() { object().turn({kDegreesPerFrame, 0, 0}); }

}  // namespace terminus
