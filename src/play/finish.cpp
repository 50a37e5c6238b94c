/*
 * Runs the finish sequence once: the trigger takes the first player collider, keeps its object in
 * `car` and starts wait(), whose timed steps act on that object.
 */
#include "play/finish.h"

#include <string>

#include "platform/rigid_body.h"
#include "platform/sprite.h"
#include "state/level_selection_state.h"
#include "state/saved_keys.h"

namespace terminus {

void finish::onVolumeEnter(Collider& other) {
  if (other.object().tag() != "Player") return;
  if (crossed) return;
  crossed = true;
  celebration->setActive(true);
  Celebsong->play();
  car = other.object();
  num->text = std::to_string(value);
  // The waits count game time, so at 0.3 the sequence's 5 s last about 16.7 s of real time.
  time().setTimeScale(kSlowMotion);
  start(wait());
  object().part<Sprite>().visible = false;
}

TimedSequence finish::wait() {
  co_await wait(1);

  car->part<RigidBody>().setKinematic(true);
  co_await wait(1);

  audio().setMasterVolume(0);
  gamePlaySound->stop();
  loading->setActive(true);
  co_await wait(1);

  timer->setActive(false);
  car->part<RigidBody>().setKinematic(true);
  prefs().set(keys::kUnlockStatus, LevelSelectionState::levelnumber);
  co_await wait(2);

  loading->setActive(false);
  levelcomplete->setActive(true);
  // Freezing comes last, because a wait placed after it would never end.
  time().setTimeScale(0);
}

}  // namespace terminus
