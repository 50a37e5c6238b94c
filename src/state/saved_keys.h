#pragma once
// Every key the game keeps in the PrefsStore, spelled as saves and playtests know them.
// All values are integers; an absent key reads 0.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/prefs_store.h"

namespace terminus::keys {

// -- bus flow --------------------------------------------------------------------------
/// Bus levels are numbered 1 to 20: 1 to 10 in the city, 11 to 20 off-road.
constexpr int kBusLevelCount = 20;
constexpr int kLastCityLevel = 10;
/// The highest city level open (levels 1 to value); first value 1, 11 once level 10 is done.
constexpr std::string_view kUnLockedLevelsCity = "UnLockedLevelsCity";
/// The highest off-road level open (levels 11 to value); first value 11.
constexpr std::string_view kUnLockedLevelsOffroad = "UnLockedLevelsOffroad";
constexpr int32_t kFirstUnLockedLevelsCity = 1;
constexpr int32_t kFirstUnLockedLevelsOffroad = 11;

/// "UnlockedVehicle_1" to "UnlockedVehicle_6", one per bus (1-based).
constexpr std::string_view kUnlockedVehiclePrefix = "UnlockedVehicle_";
constexpr int kBusCount = 6;
/// Stored for a bus that can be driven; any other value (1 as first stored) is locked.
constexpr int32_t kVehicleUnlocked = 2;
constexpr int32_t kVehicleLocked = 1;
/// The key of bus `number` (1-based): "UnlockedVehicle_3".
inline std::string unlockedVehicleKey(int number) { return numberedKey(kUnlockedVehiclePrefix, number); }

// -- jeep flow -------------------------------------------------------------------------
/// The player's coins (10 per coin picked up, less each purchase).
constexpr std::string_view kTotalCoins = "TotalCoins";
/// "Car_1" to "Car_5", one per shop vehicle (1-based); a key past "Car_5" is never set.
constexpr std::string_view kCarPrefix = "Car_";
constexpr int kShopCarCount = 5;
/// Stored for a vehicle that has been bought; any other value (0 as first stored) is not.
constexpr int32_t kCarBought = 1;
constexpr int32_t kCarNotBought = 0;
/// The key of shop vehicle `number` (1-based): "Car_2".
inline std::string carKey(int number) { return numberedKey(kCarPrefix, number); }
/// The coin count after the last purchase; nothing reads it.
constexpr std::string_view kScore = "score";
/// How far the jeep levels are open: lock images 0 to value are hidden.
constexpr std::string_view kUnlockStatus = "unlockstatus";
/// Written when a jeep level starts with level number 1 ("L2") or 2 ("L3"); nothing reads them.
constexpr std::string_view kL2 = "L2";
constexpr std::string_view kL3 = "L3";

}  // namespace terminus::keys
