#pragma once
// rainmanage: carried by rain objects in the scenes; it has no fields and no behaviour.
#include "platform/scene_script.h"

namespace terminus {

class rainmanage : public SceneScript {};

}  // namespace terminus
