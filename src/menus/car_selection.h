#pragma once
// CarSelection: steps through three display objects (colour variants) with two buttons and
// remembers the one on show for the whole run, in the shared value `c`.
#include "platform/assets.h"
#include "platform/scene_script.h"
#include "state/car_selection_state.h"

namespace terminus {

class CarSelection : public SceneScript, public CarSelectionState {
 public:
  // Filled by the scene, in declared order.
  AssetRef<Material> m;  ///< not used by the code
  Array<ObjectRef> t;    ///< the objects stepped through; the backward step wraps to 2

  void onBegin() override;
  void onFrame() override;

  // Button handlers.
  void changecolor();
  void changecolor1();

 private:
  void logIndex();
  void showOnly(int shown);
};

}  // namespace terminus
