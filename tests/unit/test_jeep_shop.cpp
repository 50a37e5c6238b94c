// The vehicle shop's purchases: the price table, balances at and below a price, the free
// first vehicle, a negative balance, and a vehicle without a price.
#include <gtest/gtest.h>

#include <optional>

#include "menus/rotate_bus.h"
#include "state/saved_keys.h"
#include "test_jeep_support.h"

using namespace terminus;
using namespace terminus::test;

namespace {

// A shop of six vehicles: the five with prices and one more, which can never be bought.
struct Shop : JeepScene {
  static constexpr int kVehicles = 6;
  RotateBus* shop = nullptr;
  SceneObject* notEnough = nullptr;

  Shop() {
    shop = &add<RotateBus>(object("Shop"));
    for (int i = 0; i < kVehicles; ++i) {
      shop->vehicles.push_back(object("Vehicle" + std::to_string(i), nullptr, i == 0));
      shop->coinsImages.push_back(object("Price" + std::to_string(i), nullptr, false));
    }
    shop->buyBtn = object("Buy");
    shop->selectBtn = object("Select", nullptr, false);
    notEnough = &object("NotEnough", nullptr, false);
    shop->notEnoughPanel = notEnough;
    shop->scoreText = label("Coins", "");
  }
};

std::optional<int32_t> stored(PrefsStore& prefs, std::string_view key) {
  if (!prefs.has(key)) return std::nullopt;
  return prefs.get(key);
}

}  // namespace

TEST(JeepShop, APurchaseNeedsTheWholePriceAndSavesOwnershipBalanceAndScore) {
  constexpr std::nullopt_t kNever = std::nullopt;
  struct Row {
    int vehicle;
    int32_t coins;
    bool bought;
    int32_t coinsAfter;
    std::optional<int32_t> scoreAfter;
  };
  const Row rows[] = {
      {1, 2999, false, 2999, kNever}, {1, 3000, true, 0, 0},         {2, 5000, true, 0, 0},
      {3, 8000, true, 0, 0},          {3, 9999, true, 1999, 1999},   {4, 9999, false, 9999, kNever},
      {4, 10000, true, 0, 0},         {4, 12345, true, 2345, 2345},
      // The first vehicle is free but taken once; "score" gets the whole balance.
      {0, 0, true, 0, 0},             {0, 1234, true, 1234, 1234},
      // A negative balance buys nothing, not even the free vehicle.
      {0, -5, false, -5, kNever},     {1, -1, false, -1, kNever},
      // The sixth vehicle has no price and no ownership key.
      {5, 1000000, false, 1000000, kNever},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("vehicle " + std::to_string(r.vehicle) + ", " + std::to_string(r.coins) + " coins");
    Shop s;
    s.prefs().set(keys::kTotalCoins, r.coins);
    s.start();
    for (int i = 0; i < r.vehicle; ++i) s.shop->NextVehicle();
    s.frames(1);
    EXPECT_TRUE(s.shop->buyBtn->activeSelf());
    EXPECT_TRUE(s.shop->coinsImages[r.vehicle]->activeSelf());

    s.shop->BuyVehicles();
    s.frames(1);
    const std::string key = keys::carKey(r.vehicle + 1);
    EXPECT_EQ(s.prefs().get(key), r.bought ? 1 : 0);
    EXPECT_EQ(s.prefs().get(keys::kTotalCoins), r.coinsAfter);
    EXPECT_EQ(stored(s.prefs(), keys::kScore), r.scoreAfter);
    EXPECT_EQ(s.notEnough->activeSelf(), !r.bought);
    // Bought: the select button instead of the price and the buy button.
    EXPECT_EQ(s.shop->selectBtn->activeSelf(), r.bought);
    EXPECT_EQ(s.shop->buyBtn->activeSelf(), !r.bought);
    EXPECT_EQ(s.shop->coinsImages[r.vehicle]->activeSelf(), !r.bought);
    EXPECT_FALSE(s.prefs().has(keys::carKey(6)));
    EXPECT_EQ(s.faults(), 0u);
  }
}
