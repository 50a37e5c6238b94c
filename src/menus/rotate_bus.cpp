/*
 * Each frame reads the balance and the ownership of vehicle temp back from the saved values, so
 * the buttons follow a purchase unprompted. NextVehicle and PrevVehicle move temp; BuyVehicles
 * saves ownership and balance; SelectVehicle stores temp as selectedCar, then loads the level
 * scene.
 */
#include "menus/rotate_bus.h"

#include <string>

#include "state/first_run.h"
#include "state/saved_keys.h"
#include "state/scene_list.h"

namespace terminus {

namespace {
/// Coins per vehicle index; each one's ownership key is "Car_" and the index + 1.
constexpr int32_t kPrices[keys::kShopCarCount] = {0, 3000, 5000, 8000, 10000};
}  // namespace

std::optional<int32_t> RotateBus::price(int index) {
  if (index < 0 || index >= keys::kShopCarCount) return std::nullopt;
  return kPrices[index];
}

bool RotateBus::bought(int index) const { return prefs().get(keys::carKey(index + 1)) == keys::kCarBought; }

void RotateBus::onBegin() { writeShopFirstValues(prefs()); }

void RotateBus::onFrame() {
  scores = prefs().get(keys::kTotalCoins);
  scoreText->text = std::to_string(scores);
  const bool owned = bought(temp);
  coinsImages[temp]->setActive(!owned);
  buyBtn->setActive(!owned);
  selectBtn->setActive(owned);
}

void RotateBus::NextVehicle() {
  // Wraps at the end: with five vehicles, 4 goes to 0.
  temp = temp == vehicles.size() - 1 ? 0 : temp + 1;
  showVehicle(temp);
}

void RotateBus::PrevVehicle() {
  temp = temp == 0 ? vehicles.size() - 1 : temp - 1;
  showVehicle(temp);
}

void RotateBus::showVehicle(int index) {
  // Clears every price picture too; onFrame shows the new one if needed.
  for (int i = 0; i < vehicles.size(); ++i) {
    vehicles[i]->setActive(false);
    coinsImages[i]->setActive(false);
  }
  vehicles[index]->setActive(true);
}

void RotateBus::SelectVehicle() {
  selectedCar = temp;
  scene().load(scenes::jeep::kLevelSelection);
}

void RotateBus::BuyVehicles() {
  if (scores < 0) {
    notEnoughPanel->setActive(true);
    return;
  }
  if (temp == 0) {
    prefs().set(keys::carKey(1), keys::kCarBought);
    prefs().set(keys::kScore, scores);
    return;
  }
  // An index outside the price table gives no cost and falls through to the refusal. With 6000
  // coins, vehicle 2 costs 5000 and leaves 1000.
  const std::optional<int32_t> cost = price(temp);
  if (cost && scores >= *cost) {
    prefs().set(keys::carKey(temp + 1), keys::kCarBought);
    prefs().set(keys::kScore, scores - *cost);
    prefs().set(keys::kTotalCoins, prefs().get(keys::kTotalCoins) - *cost);
    return;
  }
  notEnoughPanel->setActive(true);
}

}  // namespace terminus
