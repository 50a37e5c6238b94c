#pragma once
// DemoLedger: counts the demo's runs in a saved key, read back from the store.
#include <string>

#include "platform/scene_script.h"

namespace terminus::demo {

class DemoLedger : public SceneScript {
 public:
  std::string key = "DemoRuns";  ///< the saved key that counts runs

  void onBegin() override;
};

}  // namespace terminus::demo
