#pragma once
// LampsKit: lights every VehicleLamps of the running scene once per frame in step 8, after
// the movers and the vehicles moved, by the frame's scaled time.
#include <vector>

#include "engine/kit.h"

namespace terminus {

class VehicleLamps;

class LampsKit : public Kit {
 public:
  void sceneStarted(Scene& scene) override;
  void frameUpdate(Scene& scene, const GameClock& clock) override;
  void sceneEnding(Scene& scene) override;

 private:
  std::vector<VehicleLamps*> lamps_;
};

}  // namespace terminus
