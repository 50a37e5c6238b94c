#pragma once
// RotateBus: the jeep flow's vehicle shop. The vehicles show one at a time; each has a
// price in coins (the first is free but must still be taken once). The player steps
// through them, buys the one on show when the saved "TotalCoins" cover its price, and
// selects a bought one, which opens the level selection with RotateBus.selectedCar set.
//
// Every frame the balance is shown and the vehicle on show decides the buttons: bought,
// the select button; not bought, its price picture and the buy button.
#include <cstdint>
#include <optional>

#include "platform/scene_script.h"
#include "platform/text_label.h"
#include "state/rotate_bus_state.h"

namespace terminus {

class RotateBus : public SceneScript, public RotateBusState {
 public:
  // Filled by the scene, in declared order.
  Array<ObjectRef> vehicles;     ///< by vehicle index; vehicle 0 shown when the scene opens
  Array<ObjectRef> coinsImages;  ///< each vehicle's price picture, same index
  ObjectRef buyBtn;
  ObjectRef selectBtn;
  ObjectRef notEnoughPanel;  ///< shown when a purchase is refused; closed by its own button
  PartRef<TextLabel> scoreText;

  // Kept by the shop itself.
  int32_t scores = 0;  ///< "TotalCoins" as read at the last onFrame
  int32_t temp = 0;    ///< the vehicle on show; 0 when the scene opens

  void onBegin() override;
  void onFrame() override;

  void NextVehicle();
  void PrevVehicle();
  void SelectVehicle();
  void BuyVehicles();

 private:
  /// The coins vehicle `index` costs; none for a vehicle that can never be bought.
  static std::optional<int32_t> price(int index);
  void showVehicle(int index);
  bool bought(int index) const;
};

}  // namespace terminus
