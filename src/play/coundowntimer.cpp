#include "play/coundowntimer.h"

#include <cstdio>
#include <string>

namespace terminus {

namespace {
/// At least two digits, with a leading zero: "04", "59", "120".
std::string twoDigits(int32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", int(n));
  return text;
}
}  // namespace

void Coundowntimer::onBegin() { start(countdown()); }

TimedSequence Coundowntimer::countdown() {
  for (;;) {
    if (totaltime == -1) {
      // The wait below never ends at time scale 0: the clock stands still for good.
      over->setActive(true);
      time().setTimeScale(0);
      audio().setMasterVolume(0);
    }
    co_await wait(1);

    totaltime -= 1;
    if (totaltime >= 0) show();
  }
}

void Coundowntimer::show() {
  minustes->text = twoDigits(totaltime / 60);
  seconds->text = twoDigits(totaltime % 60);
}

}  // namespace terminus
