/*
 * The single handler loads the scene held in the kMainMenuName constant.
 */
#include "menus/level_main.h"

#include "state/scene_list.h"

namespace terminus {

void LevelMain::Setlevelnumber() { scene().load(scenes::jeep::kMainMenuName); }

}  // namespace terminus
