/*
 * Hides the shop's panel before asking for the level selection scene.
 */
#include "menus/gotomodeselection.h"

#include "state/scene_list.h"

namespace terminus {

void gotomodeselection::play() {
  carselectionoff->setActive(false);
  scene().load(scenes::jeep::kLevelSelection);
}

}  // namespace terminus
