#pragma once
// ScoreTextScript: shows the saved "TotalCoins" on the label of its own object, every
// frame, so the label follows each coin picked up and each purchase.
#include "platform/scene_script.h"
#include "platform/text_label.h"

namespace terminus {

class ScoreTextScript : public SceneScript {
 public:
  PartRef<TextLabel> text;  ///< the TextLabel on its own object, taken at begin

  void onBegin() override;
  void onFrame() override;
};

}  // namespace terminus
