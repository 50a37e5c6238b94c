#pragma once
// Runtime: what a scene reaches of the engine that runs it. The engine implements it;
// scripts reach it through their base (time(), prefs(), audio(), ...), never globally.
#include <string>

#include "platform/audio_mixer.h"
#include "platform/debug_log.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/links.h"
#include "platform/prefs_store.h"

namespace terminus {

class Scheduler;
class Registry;

/// A scene load: by build index, by name, or the running scene again, in the running flow's
/// build; or another flow's scene (`name` the flow, "bus", "jeep" or "title", and `index`
/// the scene in its build), which then becomes the running flow. Game scripts ask for the
/// first three; the title screen and the attract demo switch flows.
struct LoadRequest {
  enum class Kind { Index, Name, Reload, Flow } kind = Kind::Index;
  int index = 0;
  std::string name{};
};

class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual GameClock& clock() = 0;
  virtual PrefsStore& prefs() = 0;
  virtual AudioMixer& audio() = 0;
  virtual Links& links() = 0;
  virtual DebugLog& debugLog() = 0;
  virtual Input& input() = 0;
  virtual Scheduler& scheduler() = 0;
  virtual const Registry& registry() const = 0;
  /// The load happens at step 9 of this frame; requests made while a scene ends are ignored.
  virtual void requestLoad(LoadRequest request) = 0;
};

}  // namespace terminus
