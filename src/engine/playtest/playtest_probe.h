#pragma once
// PlaytestProbe: a script for fixture scenes that makes the frame's timing visible to a
// play-test. It counts its hooks, answers button presses and handler calls, raises a flag
// a set number of game seconds after it begins, counts the frames in which a key went
// down, and on request provokes a content fault, opens a link or asks for a scene load.
// Only the play-test runner registers it; the game's own scenes never hold one.
#include <cstdint>
#include <string>

#include "platform/scene_script.h"

namespace terminus {
class Registry;
}

namespace terminus::playtest {

class PlaytestProbe : public SceneScript {
 public:
  std::string label;     ///< prefixes its debug log lines
  double flagAfter = 0;  ///< game seconds after onBegin to raise `flag`; 0 or less: never
  std::string watchKey;  ///< key name whose presses are counted in `keyDowns`
  ObjectRef target;      ///< what HideTarget hides; a null target is a content fault

  void onWake() override { ++wakes; }
  void onShown() override { ++shown; }
  void onBegin() override;
  void onFrame() override;
  void onAfterFrame() override { ++afterFrames; }
  void onHidden() override { ++hidden; }

  // Handlers, for buttons and `call`.
  void Mark(std::string text);
  void Add(int amount) { marks += amount; }
  void HideTarget() { target->setActive(false); }
  void OpenLink(std::string url) { links().open(url); }
  void LoadScene(std::string name) { scene().load(name); }
  void Reload() { scene().reload(); }
  /// The global time scale, as a script changes it in the middle of play ("0.5").
  void SetTimeScale(std::string scale);

  // Read-only counters (registered as properties).
  int64_t wakes = 0, shown = 0, begins = 0, frames = 0, afterFrames = 0, hidden = 0;
  int64_t marks = 0, keyDowns = 0;
  uint64_t beginFrame = 0;  // clock frame of onBegin
  std::string lastMark;
  bool flag = false;
  double flagTime = -1;  // game seconds at which the flag went up

 private:
  TimedSequence raiseFlag();
};

/// Registers PlaytestProbe with its fields, handlers and properties.
void registerPlaytestProbe(Registry& registry);

}  // namespace terminus::playtest
