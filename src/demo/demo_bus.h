#pragma once
// DemoBus: the demo's bus. It drives from stop to stop along `stops`, opens its doors at
// the first stop, the last, and any stop a passenger rang the bell for, and adds the
// stops it served to a saved total when the route is done.
#include <string>
#include <vector>

#include "platform/scene_script.h"
#include "platform/text_label.h"

namespace terminus::demo {

class DemoBus : public SceneScript {
 public:
  Array<ObjectRef> stops;                     ///< in route order; the bus starts at the first
  float speed = 8.0f;                         ///< metres per second of game time
  float dwell = 1.5f;                         ///< seconds of game time with the doors open
  ObjectRef doors;                            ///< shown while the doors are open
  PartRef<TextLabel> display;                 ///< the destination display above the windscreen
  std::string servedKey = "DemoStopsServed";  ///< saved total of stops served, all runs

  /// The bell button: stop at `stopName` on the way.
  void RequestStop(std::string stopName);

  void onBegin() override;

 private:
  TimedSequence Route();
  void say(const std::string& line);
  bool wanted(int stop) const;

  std::vector<std::string> requested_;
};

}  // namespace terminus::demo
