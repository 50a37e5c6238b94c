#pragma once
// faila2: a named part that jeep level scenes may attach; it has no fields and no behaviour.
#include "platform/scene_script.h"

namespace terminus {

class faila2 : public SceneScript {};

}  // namespace terminus
