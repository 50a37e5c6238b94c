/*
 * Seeds saved progress key by key, so a partly filled store gains only its missing entries.
 */
#include "state/first_run.h"

#include "state/saved_keys.h"

namespace terminus {

namespace {
// Tests presence, not value: an absent key reads 0, which is also what an unbought car stores.
void setIfAbsent(PrefsStore& prefs, std::string_view key, int32_t value) {
  if (!prefs.has(key)) prefs.set(key, value);
}
}  // namespace

void writeBusMenuFirstValues(PrefsStore& prefs) {
  for (int bus = 1; bus <= keys::kBusCount; ++bus)
    setIfAbsent(prefs, keys::unlockedVehicleKey(bus), bus == 1 ? keys::kVehicleUnlocked : keys::kVehicleLocked);
  setIfAbsent(prefs, keys::kUnLockedLevelsCity, keys::kFirstUnLockedLevelsCity);
  setIfAbsent(prefs, keys::kUnLockedLevelsOffroad, keys::kFirstUnLockedLevelsOffroad);
}

void writeShopFirstValues(PrefsStore& prefs) {
  for (int car = 1; car <= keys::kShopCarCount; ++car) setIfAbsent(prefs, keys::carKey(car), keys::kCarNotBought);
}

}  // namespace terminus
