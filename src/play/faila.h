#pragma once
// faila: a named part that jeep level scenes may attach; it has no fields and no behaviour.
#include "platform/scene_script.h"

namespace terminus {

class faila : public SceneScript {};

}  // namespace terminus
