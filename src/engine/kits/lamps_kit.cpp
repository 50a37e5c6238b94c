/*
 * Keeps raw pointers to the scene's VehicleLamps from its start to its end, and passes the frame's
 * delta time to those active and enabled at that moment.
 */
#include "engine/kits/lamps_kit.h"

#include "engine/fault_log.h"
#include "engine/kits/scene_parts.h"
#include "platform/vehicle_lamps.h"

namespace terminus {

void LampsKit::sceneStarted(Scene& scene) { lamps_ = scenePartsOf<VehicleLamps>(scene); }

void LampsKit::frameUpdate(Scene&, const GameClock& clock) {
  FaultScope scope(currentFaultLog(), nullptr, "VehicleLamps");
  double dt = clock.deltaTime();
  for (VehicleLamps* l : lamps_)
    if (l->activeAndEnabled()) l->update(dt);
}

void LampsKit::sceneEnding(Scene&) { lamps_.clear(); }

}  // namespace terminus
