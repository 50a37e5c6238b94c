/*
 * Shows the panel first, then asks for the shop scene.
 */
#include "menus/backtocarselction.h"

#include "state/scene_list.h"

namespace terminus {

void backtocarselction::play() {
  modepaneloff->setActive(true);
  scene().load(scenes::jeep::kShop);
}

}  // namespace terminus
