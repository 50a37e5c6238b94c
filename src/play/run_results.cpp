/*
 * Tallies time and the latest clock reading while the complete panel is hidden, then writes them
 * with the coin figures once per showing; hiding the panel re-arms the write but resets no tally.
 */
#include "play/run_results.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/ui_text.h"
#include "play/coundowntimer.h"
#include "state/saved_keys.h"

namespace terminus {

namespace {

// Minutes never roll over into hours: 83 gives 01:23 and 3600 gives 60:00.
std::string minutesSeconds(int32_t seconds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", int(seconds / 60), int(seconds % 60));
  return buf;
}

}  // namespace

void RunResults::onBegin() { coinsAtStart_ = prefs().get(keys::kTotalCoins); }

void RunResults::onAfterFrame() {
  if (!completePanel || !completePanel->activeInHierarchy()) {
    written_ = false;
    if (!loading || !loading->activeInHierarchy()) seconds_ += time().deltaTime();
    // If several clocks are shown, the last in the list wins; with none shown, the previous
    // reading stays.
    for (const ObjectRef& clock : clocks)
      if (clock && clock->activeInHierarchy())
        if (const auto* countdown = clock->tryPart<Coundowntimer>()) left_ = countdown->totaltime;
    return;
  }
  if (written_) return;
  written_ = true;
  const int32_t now = prefs().get(keys::kTotalCoins);
  // Zero seconds left still counts as a clock reading.
  if (runTime)
    runTime->text = left_ >= 0 ? fillIn(N_("TIME LEFT %s"), {minutesSeconds(left_)})
                               : fillIn(N_("TIME %s"), {minutesSeconds(int32_t(std::floor(seconds_)))});
  if (coins) coins->text = fillIn(N_("COINS +%s"), {std::to_string(now > coinsAtStart_ ? now - coinsAtStart_ : 0)});
  if (total) total->text = fillIn(N_("TOTAL %s"), {std::to_string(now)});
}

}  // namespace terminus
