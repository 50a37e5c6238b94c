#pragma once
// DemoDriver: plays levels of both flows one after another, each set up as its menu would
// start it: the level's shared values reset as its buttons leave them, the level and a
// vehicle chosen, the flow's level scene loaded; then the vehicle the level shows is given
// to its autopilot or to a GuideDriver (engine/guide_driver.h), and the level is watched
// until its complete or fail panel shows, or 12 minutes pass. It prints one line per stop
// served or marker passed and one per level ("demo: bus level 3: complete, 01:12 left").
//
// `terminus demo` runs it before every frame; the camera check plays single levels with it.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/messages.h"
#include "app/commands.h"
#include "engine/guide_driver.h"
#include "platform/registry.h"

namespace terminus {
class Engine;
class Part;
class Scene;
class TextLabel;
class VehicleController;
}  // namespace terminus

namespace terminus::app {

struct FlowPlan;
struct Watch;

class DemoDriver {
 public:
  /// The `chosen` levels of each flow, the bus levels first; with `onlyFlow` ("bus",
  /// "jeep") those of that flow alone.
  DemoDriver(Engine& engine, const DemoLevels& chosen, DemoWheel wheel, const std::string& onlyFlow = {});

  /// Before each frame: starts, watches and ends the levels.
  void step();

  /// Every chosen level has been played.
  bool done() const { return queue_.empty() && !playing_; }
  /// Windowed: the levels again from the first.
  void again() {
    if (done()) queue_ = all_;
  }
  int played() const { return played_; }
  int completed() const { return completed_; }
  int loadFailures() const { return loadFailures_; }
  double gameSeconds() const { return gameSeconds_; }
  /// How the last level ended, as its line said it ("complete, 01:12 left", "failed: ...").
  const std::string& lastEnding() const { return lastEnding_; }
  /// The language the lines on the terminal are said in (null: English, as written).
  void setCatalogue(const Catalogue* catalogue) { catalogue_ = catalogue; }

 private:
  struct Level {
    const FlowPlan* plan = nullptr;
    int number = 0;
  };
  /// A watched object field of a part of the running level; for a fail panel, what it means.
  struct Watched {
    Part* part;
    const FieldInfo* field;
    const char* why;
  };

  std::string name() const;
  /// `english` in the terminal's language (engine/messages.h).
  std::string tr(std::string_view english) const { return translate(catalogue_, english); }
  std::string pattern(std::string_view english) const { return translatePattern(catalogue_, english); }
  const Catalogue* catalogue_ = nullptr;
  void setShared(const char* name, const SharedValue& value);
  void startNext();
  void endLevel(const std::string& how);
  void switchOnDriver();
  void tellEvents();
  std::vector<Watched> find(const std::vector<Watch>& watches) const;
  static const Watched* shown(const std::vector<Watched>& watched);
  void findClock();
  std::string clockNow() const;

  Engine& engine_;
  DemoWheel wheel_;
  std::optional<GuideDriver> guide_;
  VehicleController* guided_ = nullptr;
  double gameSeconds_ = 0;
  std::deque<Level> queue_, all_;
  Level current_;
  Scene* scene_ = nullptr;
  std::vector<Watched> complete_, failed_;
  std::vector<std::pair<const Part*, const TextLabel*>> clock_;
  std::string lastClock_, lastEnding_;
  bool playing_ = false;
  bool driverOn_ = false;
  uint64_t frames_ = 0;
  uint64_t ending_ = 0;
  int stops_ = 0;
  int played_ = 0, completed_ = 0, loadFailures_ = 0;
};

}  // namespace terminus::app
