#pragma once
// First-run values of the saved progress. Each key is written only when it is absent, so
// a later run keeps the player's progress; the menus call these from onBegin.
#include "platform/prefs_store.h"

namespace terminus {

/// The bus menu's: "UnlockedVehicle_1" 2 (the first bus is open), "UnlockedVehicle_2" to
/// "_6" 1, "UnLockedLevelsCity" 1 and "UnLockedLevelsOffroad" 11.
void writeBusMenuFirstValues(PrefsStore& prefs);

/// The vehicle shop's: "Car_1" to "Car_5" 0 (nothing bought).
void writeShopFirstValues(PrefsStore& prefs);

}  // namespace terminus
