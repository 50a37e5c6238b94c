/*
 * onBegin starts the wait() without arguments, which pauses through the inherited wait that takes
 * seconds.
 */
#include "menus/load.h"

namespace terminus {

void Load::onBegin() {
  time().setTimeScale(1);
  start(wait());
}

TimedSequence Load::wait() {
  co_await wait(2);
  co_await wait(2);
  loading->setActive(false);
  main->setActive(true);
}

}  // namespace terminus
