/*
 * play swaps panels within the scene, while levelselection ignores its argument and loads the
 * shop.
 */
#include "menus/mainmenuemanagar1.h"

#include "state/scene_list.h"

namespace terminus {

void mainmenuemanagar1::play() {
  mainmenue1->setActive(false);
  levelselectionpanel->setActive(true);
}

void mainmenuemanagar1::levelselection(int) { scene().load(scenes::jeep::kShop); }

}  // namespace terminus
