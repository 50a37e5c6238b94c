/*
 * One-line button handlers: play loads the shop scene, and the others pass a role name to links(),
 * keeping addresses out of this code.
 */
#include "menus/gotocarslection.h"

#include "state/scene_list.h"

namespace terminus {

void gotocarslection::play() { scene().load(scenes::jeep::kShop); }
void gotocarslection::rateus() { links().openRole("jeepRate"); }
void gotocarslection::More() { links().openRole("developerPage"); }
void gotocarslection::racinggame() { links().openRole("racingGame"); }
void gotocarslection::careparking() { links().openRole("parkingGame"); }

}  // namespace terminus
