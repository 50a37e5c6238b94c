/*
 * Lets only a collider tagged "Player" through, then starts the timed panel swap and mutes the
 * master volume.
 */
#include "play/levelfail.h"

namespace terminus {

void levelfail::onVolumeEnter(Collider& other) {
  if (other.object().tag() != "Player") return;
  start(enddelay());
  audio().setMasterVolume(0);
}

TimedSequence levelfail::enddelay() {
  time().setTimeScale(1);
  loading->setActive(true);
  co_await wait(1);
  co_await wait(1);

  loading->setActive(false);
  levelFail->setActive(true);
}

}  // namespace terminus
