#pragma once
// DemoDoors: the bus's doors, which say when they open (shown) and close (hidden).
#include "platform/scene_script.h"

namespace terminus::demo {

class DemoDoors : public SceneScript {
 public:
  void onShown() override;
  void onHidden() override;
};

}  // namespace terminus::demo
