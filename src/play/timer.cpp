#include "play/timer.h"

#include <cmath>
#include <cstdio>

#include "state/menu_manager_state.h"

namespace terminus {

namespace {

/// Seconds each bus level starts with, by level number - 1.
constexpr int32_t kStartSeconds[] = {
    90,  100, 150, 150, 150, 150, 210, 240, 240, 270,  // city, 1 to 10
    100, 120, 150, 180, 210, 210, 240, 270, 330, 330,  // off-road, 11 to 20
};
constexpr int kLevels = int(std::size(kStartSeconds));

int level() { return MenuManagerState::levelNumber; }

/// "mm:ss", each at least two digits: 01:30, 05:30, 00:09.
std::string clockText(int minutes, int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes, seconds);
  return text;
}

}  // namespace

void Timer::onBegin() {
  stop = false;
  time().setTimeScale(1);
  start(TimeFunction());
}

// Completion stops a running clock through GameOverChecker 2 (onFrame then holds the count
// at -1), so `stop` is read only once, when counting starts.
TimedSequence Timer::TimeFunction() {
  co_await wait(0.25);

  if (level() >= 1 && level() <= kLevels) TimeCounter = kStartSeconds[level() - 1];
  if (stop || level() == 0) co_return;
  while (TimeCounter >= 0) {
    const int minutes = int(std::floor(TimeCounter / 60.0));
    const int seconds = TimeCounter - minutes * 60;
    Timetxt->text = clockText(minutes, seconds);
    if (TimeCounter <= 9) timeEndAudio->play();
    co_await wait(1);

    if (TimeCounter == 0) GameOverChecker = 1;
    --TimeCounter;
  }
}

void Timer::onFrame() {
  if (level() == 0) return;
  if (GameOverChecker == 1) {
    start(LevelFailed());
    GameOverChecker = 0;
  } else if (GameOverChecker == 2) {
    TimeCounter = -1;
  }
}

TimedSequence Timer::LevelFailed() {
  loadpenal->setActive(true);
  gamePlayPanel->setActive(false);
  audio().setMasterVolume(0);
  co_await wait(2);

  gameOverPanel->setActive(true);
}

}  // namespace terminus
