// The one list of the game's folders. Each folder's registration.h is its one entry point.
#include "game/register_game.h"

#include "demo/registration.h"
#include "menus/registration.h"
#include "play/registration.h"
#include "route/registration.h"
#include "state/registration.h"
#include "world/registration.h"

namespace terminus {

void registerGame(Registry& r) {
  state::registerAll(r);
  route::registerAll(r);
  play::registerAll(r);
  menus::registerAll(r);
  world::registerAll(r);
  demo::registerAll(r);
}

}  // namespace terminus
