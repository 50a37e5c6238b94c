#pragma once
// Camera: a viewpoint at its object's pose, looking along the object's forward (+Z).
// The camera that renders is the active, enabled camera with the highest priority; among
// equals the first in scene order (CameraKit::activeCamera). Scripts switch views by
// showing and hiding camera objects, or by enabling, disabling and re-prioritising cameras.
#include <cstdint>

#include "platform/part.h"

namespace terminus {

class Camera : public Part {
 public:
  int32_t priority = 0;      ///< higher wins among active, enabled cameras
  float fieldOfView = 60;    ///< vertical, degrees, above 0 and below 180
  float nearClip = 0.3f;     ///< metres, above 0
  float farClip = 1000;      ///< metres, beyond nearClip
};

}  // namespace terminus
