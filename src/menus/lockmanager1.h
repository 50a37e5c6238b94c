#pragma once
// lockmanager1: the locks of a second level grid; the same as lockmanager, without links.
#include "menus/lockmanager.h"

namespace terminus {

class lockmanager1 : public lockmanager {};

}  // namespace terminus
