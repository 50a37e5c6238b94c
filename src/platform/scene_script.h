#pragma once
// SceneScript: the base of every game class. Hooks, in the order the frame calls them:
//
//   onWake        once, when the object is first active in the hierarchy (then onShown)
//   onShown       the object became active (also right after onWake)
//   onBegin       once, in the first begin phase after the script became active
//   onVolumeEnter / onVolumeStay / onVolumeExit
//                 after each physics step (stay once per step); `other` is the collider
//                 or volume on the other side
//   onFrame       every frame while active, in scene order
//   onAfterFrame  every frame after all onFrame calls and due sequence runs
//   onHidden      the object became inactive (its sequence runs end)
//
// A disabled script gets no hooks; its sequences and delayed calls go on.
#include <source_location>
#include <string_view>

#include "platform/audio_mixer.h"
#include "platform/collider.h"
#include "platform/debug_log.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/links.h"
#include "platform/part.h"
#include "platform/prefs_store.h"
#include "platform/refs.h"
#include "platform/scene.h"
#include "platform/timed_sequence.h"

namespace terminus {

class SceneScript : public Part {
 public:
  virtual void onWake() {}
  virtual void onShown() {}
  virtual void onBegin() {}
  virtual void onFrame() {}
  virtual void onAfterFrame() {}
  virtual void onVolumeEnter(Collider& other) { (void)other; }
  virtual void onVolumeStay(Collider& other) { (void)other; }
  virtual void onVolumeExit(Collider& other) { (void)other; }
  virtual void onHidden() {}

  /// In a sequence: `co_await wait(seconds)` suspends it for that many seconds of scaled
  /// game time (0: until the next frame). A member, so it never meets POSIX wait().
  static Wait wait(double seconds, std::source_location loc = std::source_location::current()) {
    return Wait{seconds > 0 ? toNanos(seconds) : 0, loc.function_name()};
  }

  bool woken() const { return woken_; }
  bool begun() const { return begun_; }

 protected:
  /// Run a sequence of this script: its first part runs now, up to its first wait.
  /// On a script whose object is inactive it runs nothing.
  void start(TimedSequence seq, std::source_location loc = std::source_location::current());
  /// Call the method registered under `method` once, `seconds` of scaled game time from
  /// now. An unknown name is a content fault.
  void invoke(std::string_view method, double seconds);

  Scene& scene() const;
  GameClock& time() const;
  PrefsStore& prefs() const;
  AudioMixer& audio() const;
  Links& links() const;
  DebugLog& debugLog() const;
  Input& input() const;
  /// The first active object with this tag in scene order; none is a content fault and
  /// gives a null reference.
  ObjectRef findWithTag(std::string_view tag) const;

 private:
  friend class Scene;
  friend class Scheduler;
  bool woken_ = false;
  bool begun_ = false;
  bool waitingToBegin_ = false;
  uint32_t sceneOrder_ = 0;
  uint32_t firstRun_ = UINT32_MAX;  // head of this script's run list in the scheduler
};

}  // namespace terminus
