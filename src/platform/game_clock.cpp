/*
 * Accepts a time scale within range silently and reports every other value as a content fault.
 */
#include "platform/game_clock.h"

#include <cstdio>

#include "platform/content_fault.h"

namespace terminus {

void GameClock::setTimeScale(double s) {
  if (s >= 0 && s <= kMaxTimeScale) {
    timeScale_ = s;
    return;
  }
  // NaN fails both comparisons above and is the one value unequal to itself.
  if (!(s == s)) {
    reportContentFault("the time scale asked for is not a number; the scale stays as it was");
    return;
  }
  timeScale_ = s < 0 ? 0 : kMaxTimeScale;
  char text[96];
  std::snprintf(text, sizeof text, "the time scale %g is outside 0 to %g; it is set to %g", s, kMaxTimeScale,
                timeScale_);
  reportContentFault(text);
}

}  // namespace terminus
