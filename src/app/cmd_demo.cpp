// terminus demo: the attract demo. It plays real levels of both flows with the autopilot at
// the wheel: for each level it sets the level and a vehicle as the menus would, loads the
// flow's level scene, switches on the autopilot of the vehicle the level shows, and prints
// one line per stop served or marker passed (from the guidance kit, with the markers'
// labels) and one per level (complete with the time left, failed, or given up), then goes
// on to the next level; the bus levels first, then the jeep levels.
//
// Windowed where there is a display, with a "DEMO" banner; any key, button or tap ends it
// and the title screen opens; the levels start again from the first when they run out.
// Headless otherwise (or with --headless), ending after the last level.
//
// The demo plays on a profile of its own, in memory: the player's saved progress is never
// opened while it runs. Leaving it for the title hands over to the player's store at the
// title's load.
//
// With --driver guide a GuideDriver (engine/guide_driver.h) drives instead of the autopilot,
// from what the screen shows; the run then passes only when every level is complete.
#include <cstdio>
#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/session.h"
#include "backends/headless/headless_game.h"
#include "backends/sdl/windowed_game.h"
#include "engine/flow_scenes.h"
#include "engine/guide_driver.h"
#include "engine/kits/guidance_kit.h"
#include "engine/scene_loader.h"
#include "platform/autopilot.h"
#include "platform/registry.h"
#include "platform/rigid_body.h"
#include "platform/text_label.h"
#include "platform/vehicle_controller.h"
#include "state/saved_keys.h"
#include "state/scene_list.h"

namespace terminus::app {

namespace {

constexpr int kBusLevels = 20;
constexpr uint64_t kLevelFrames = 60 * 60 * 12;  // a level that has not ended in 12 minutes is given up
constexpr uint64_t kAfterLevelFrames = 120;       // the complete or fail panel is shown this long
constexpr uint64_t kFindDriverFrames = 60;        // the level shows its vehicle within this

/// A scene object that a script's field names, by the kind and the field; for a fail
/// panel, what it means.
struct Watch {
  const char* kind;
  const char* field;
  const char* why = "";
};

/// How the demo plays one flow's levels, as that flow's menus would start them.
struct FlowPlan {
  const char* flow;
  int levels;
  const char* levelValue;    // the shared value the level scene reads its level from
  const char* vehicleValue;  // and its vehicle
  int vehicles;
  int levelScene;            // build index of the level scene
  /// Shared values put back before each level, as the level's own buttons do on the way out.
  std::vector<std::pair<const char*, SharedValue>> resets;
  std::vector<Watch> complete;
  std::vector<Watch> failed;
  std::vector<Watch> clock;  // the labels that show the time left, joined by ':'
};

const std::vector<FlowPlan>& plans() {
  static const std::vector<FlowPlan> all = {
      {.flow = "bus",
       .levels = kBusLevels,
       .levelValue = "MenuManager.levelNumber",
       .vehicleValue = "MenuManager.carSelected",
       .vehicles = keys::kBusCount,
       .levelScene = scenes::bus::kLevel,
       .resets = {{"Timer.GameOverChecker", int32_t(0)}, {"Timer.stop", false}},
       .complete = {{"PassengersController", "completePanel"}},
       .failed = {{"GamePlayManager", "failPanel", "the bus drove into a fail zone"},
                  {"Timer", "gameOverPanel", "the clock ran out"}},
       .clock = {{"Timer", "Timetxt"}}},
      {.flow = "jeep",
       .levels = scenes::jeep::kLevelCount,
       .levelValue = "LevelSelection.levelnumber",
       .vehicleValue = "RotateBus.selectedCar",
       .vehicles = keys::kShopCarCount,
       .levelScene = scenes::jeep::kLevel,
       .resets = {},
       .complete = {{"finish", "levelcomplete"}, {"finish5", "levelcomplete"}},
       .failed = {{"levelfail", "levelFail", "the jeep drove into a fail zone"},
                  {"Coundowntimer", "over", "the clock ran out"}},
       .clock = {{"Coundowntimer", "minustes"}, {"Coundowntimer", "seconds"}}},
  };
  return all;
}

/// Plays the levels: step() runs before every frame.
class DemoDriver {
 public:
  DemoDriver(Engine& engine, const DemoLevels& chosen, DemoWheel wheel) : engine_(engine), wheel_(wheel) {
    for (const FlowPlan& plan : plans()) {
      std::vector<int> levels;
      if (chosen.upTo > 0)
        for (int n = 1; n <= std::min(chosen.upTo, plan.levels); ++n) levels.push_back(n);
      for (int n : chosen.listed)
        if (n <= plan.levels) levels.push_back(n);
      for (int n : levels) queue_.push_back({&plan, n});
    }
    all_ = queue_;
  }

  /// Before each frame: starts, watches and ends the levels.
  void step() {
    if (done()) return;
    if (!playing_) return startNext();
    if (ending_ > 0) {
      if (--ending_ == 0) playing_ = false;
      return;
    }
    ++frames_;
    if (engine_.scene() != scene_) return endLevel("left the level");
    if (!driverOn_) switchOnDriver();
    if (ending_ > 0) return;
    if (guide_ && guided_)
      if (const GuidanceKit* g = engine_.findKit<GuidanceKit>())
        guide_->drive(*g, *guided_, float(engine_.clock().deltaTime()));
    gameSeconds_ += engine_.clock().deltaTime();
    tellEvents();
    // The clock as it last read while it ran (a jeep level hides its clock at the finish).
    if (std::string now = clockNow(); !now.empty()) lastClock_ = now;
    if (shown(complete_))
      return endLevel(lastClock_.empty() ? "complete" : "complete, " + lastClock_ + " left");
    if (const Watched* failed = shown(failed_))
      return endLevel(*failed->why ? std::string("failed: ") + failed->why : "failed");
    if (frames_ >= kLevelFrames) endLevel("given up after 12 minutes");
  }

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

 private:
  struct Level {
    const FlowPlan* plan = nullptr;
    int number = 0;
  };

  std::string name() const { return std::string(current_.plan->flow) + " level " + std::to_string(current_.number); }

  static void say(const std::string& line) {
    std::printf("demo: %s\n", line.c_str());
    std::fflush(stdout);
  }

  void setShared(const char* name, const SharedValue& value) {
    if (const auto* v = engine_.registry().sharedValue(name)) v->set(value);
  }

  void startNext() {
    current_ = queue_.front();
    queue_.pop_front();
    const FlowPlan& plan = *current_.plan;
    for (const auto& [value, start] : plan.resets) setShared(value, start);
    setShared(plan.levelValue, int32_t(current_.number));
    setShared(plan.vehicleValue, int32_t((current_.number - 1) % plan.vehicles));
    if (auto failed = engine_.loadNow(LoadRequest{.kind = LoadRequest::Kind::Flow, .index = plan.levelScene, .name = plan.flow})) {
      say(name() + ": cannot be played (" + *failed + ")");
      ++loadFailures_;
      // The rest of this flow's levels share the scene: skip them too.
      std::erase_if(queue_, [&](const Level& l) { return l.plan == current_.plan; });
      return;
    }
    say(name() + ": started");
    scene_ = engine_.scene();
    complete_ = find(plan.complete);
    failed_ = find(plan.failed);
    findClock();
    lastClock_.clear();
    playing_ = true;
    driverOn_ = false;
    frames_ = 0;
    ending_ = 0;
    stops_ = 0;
    guide_.reset();
    guided_ = nullptr;
    if (GuidanceKit* g = engine_.findKit<GuidanceKit>()) g->takeEvents();
  }

  void endLevel(const std::string& how) {
    say(name() + ": " + how);
    ++played_;
    completed_ += how.rfind("complete", 0) == 0;
    ending_ = engine_.scene() == scene_ ? kAfterLevelFrames : 1;
  }

  /// The first active vehicle tagged "Player" with an autopilot gets it switched on; with
  /// the guide, the first with a controller gets the guide at its wheel.
  void switchOnDriver() {
    for (SceneObject* o : scene_->objectsInOrder()) {
      if (!o->activeInHierarchy() || o->tag() != "Player" || !o->tryPart<RigidBody>()) continue;
      if (VehicleController* wheel = o->tryPart<VehicleController>(); wheel && wheel_ == DemoWheel::Guide) {
        GuideDriver::takeWheel(*wheel);
        guide_.emplace(current_.plan->flow == std::string("jeep") ? GuideDriver::jeep() : GuideDriver::bus());
        guided_ = wheel;
        driverOn_ = true;
        return;
      }
      if (Autopilot* driver = o->tryPart<Autopilot>(); driver && wheel_ == DemoWheel::Autopilot) {
        driver->setEnabled(true);
        driverOn_ = true;
        return;
      }
    }
    if (frames_ == kFindDriverFrames)
      endLevel(wheel_ == DemoWheel::Guide ? "no vehicle to drive" : "no vehicle with an autopilot to drive");
  }

  void tellEvents() {
    GuidanceKit* g = engine_.findKit<GuidanceKit>();
    if (!g) return;
    for (const GuideEvent& e : g->takeEvents()) {
      char held[48];
      std::snprintf(held, sizeof held, "%.1f", e.heldSeconds);
      if (e.kind == GuideEvent::Kind::Served)
        say(name() + ": stop " + std::to_string(++stops_) + (e.label.empty() ? "" : " \"" + e.label + "\"") +
            " served, held " + held + " s");
      else
        say(name() + ": passed \"" + e.label + "\"");
    }
  }

  /// The parts of the running level that carry the watched object fields (scenes make no
  /// parts at run time, so once per level).
  struct Watched {
    Part* part;
    const FieldInfo* field;
    const char* why;
  };
  std::vector<Watched> find(const std::vector<Watch>& watches) const {
    std::vector<Watched> out;
    for (const Watch& w : watches) {
      const KindInfo* kind = engine_.registry().find(w.kind);
      const FieldInfo* field = kind ? kind->field(w.field) : nullptr;
      if (!field || field->type.kind != FieldKind::Object) continue;
      for (SceneObject* o : scene_->objectsInOrder())
        for (auto& p : o->parts())
          if (p->kind() == kind) out.push_back({p.get(), field, w.why});
    }
    return out;
  }

  /// The first watched field whose object is showing, or null.
  static const Watched* shown(const std::vector<Watched>& watched) {
    for (const Watched& w : watched)
      if (w.part->activeAndEnabled())
        if (SceneObject* target = static_cast<ObjectRef*>(w.field->address(*w.part))->get();
            target && target->activeInHierarchy())
          return &w;
    return nullptr;
  }

  /// The running level's clock labels ("01" and "12"): those on the first active clock
  /// (each jeep level keeps its own); none when a label is missing (no clock).
  void findClock() {
    clock_.clear();
    for (const Watch& w : current_.plan->clock) {
      const KindInfo* kind = engine_.registry().find(w.kind);
      const FieldInfo* field = kind ? kind->field(w.field) : nullptr;
      const Part* on = nullptr;
      const TextLabel* label = nullptr;
      if (field && field->type.kind == FieldKind::PartRef)
        for (SceneObject* o : scene_->objectsInOrder())
          for (auto& p : o->parts())
            if (!on && p->kind() == kind && p->activeAndEnabled())
              on = p.get(), label = static_cast<PartRef<TextLabel>*>(field->address(*p))->get();
      if (!label) return clock_.clear();
      clock_.push_back({on, label});
    }
  }

  /// What the clock shows while it runs, joined by ':' ("01:12"); "" when it is not shown.
  std::string clockNow() const {
    std::string out;
    for (const auto& [part, label] : clock_) {
      if (!part->activeAndEnabled() || label->text.empty()) return "";
      out += (out.empty() ? "" : ":") + label->text;
    }
    return out;
  }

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
  std::string lastClock_;
  bool playing_ = false;
  bool driverOn_ = false;
  uint64_t frames_ = 0;
  uint64_t ending_ = 0;
  int stops_ = 0;
  int played_ = 0, completed_ = 0, loadFailures_ = 0;
};

int summary(const DemoDriver& driver, DemoWheel wheel) {
  std::printf("demo: %d level%s played, %d complete, %.0f game seconds\n", driver.played(),
              driver.played() == 1 ? "" : "s", driver.completed(), driver.gameSeconds());
  // Nothing could be played at all: the content is not what the demo needs.
  if (driver.played() == 0 && driver.loadFailures() > 0) return kBadContent;
  // The guide proves the levels can be followed: every one must end complete.
  if (wheel == DemoWheel::Guide && (driver.completed() < driver.played() || driver.loadFailures() > 0))
    return kCheckFailed;
  return kOk;
}

}  // namespace

std::optional<DemoLevels> parseDemoLevels(const std::string& text, std::string& error) {
  DemoLevels out;
  if (text == "all") {
    out.upTo = kAllLevels;
    return out;
  }
  std::vector<int> numbers;
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    bool digits = !item.empty() && item.size() <= 3 && item.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(item) < 1) {
      error = "expected a number of levels (3), level numbers from 1 (1,5,11) or all, got '" + text + "'";
      return std::nullopt;
    }
    numbers.push_back(std::stoi(item));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (numbers.size() == 1 && text.find(',') == std::string::npos) out.upTo = numbers[0];
  else out.listed = numbers;
  return out;
}

int runDemo(const Options& o, const DemoLevels& levels, DemoWheel wheel) {
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr, "terminus: demo: --screenshot needs the window; leave out --headless\n");
    return kUsage;
  }
  Session session;
  if (openSession(o, session, false, Profile::Demo)) return kBadContent;
  Host& host = *session.host;
  Engine& engine = host.engine();
  SceneLoader loader(engine, o.content);
  FlowScenes flows(loader, "bus");
  engine.setSceneSource(flows.source());
  DemoDriver driver(engine, levels, wheel);

  std::unique_ptr<sdl::WindowedGame> window;
  if (!o.headless) {
    usePlayerSettings(o, session);
    // Without a display the demo plays headless, unless a picture of it was asked for.
    bool noDisplay = false;
    window = openWindow(o, session, &flows, o.screenshot.empty() ? &noDisplay : nullptr);
    if (!window && !noDisplay) return kNoPlatform;
    if (!window) std::printf("demo: no display, so the demo plays headless\n");
  }

  if (window) {
    bool attract = true;
    window->setAttract(
        [&] {
          driver.step();
          // The levels start again; when none of them could be played, the title opens.
          if (driver.done() && driver.played() == 0) return false;
          driver.again();
          return true;
        },
        [&] {
          attract = false;
          if (session.demo) session.demo->handOverAtNextLoad();
        });
    // The title screen opens when the demo is left; before that the first level loads.
    driver.step();
    auto failed = window->run();
    if (sdl::WindowedGame::displayLost()) endWithoutDisplay(session);
    engine.shutdown();
    window.reset();
    if (failed) {
      host.log().error("WINDOW", *failed);
      return kCheckFailed;
    }
    return attract ? summary(driver, wheel) : kOk;
  }

  HeadlessGame game(engine, {.beforeFrame = [&] { driver.step(); }});
  game.loop().runUntil([&] { return driver.done(); }, o.frames > 0 ? uint64_t(o.frames) : UINT64_MAX);
  engine.shutdown();
  return summary(driver, wheel);
}

}  // namespace terminus::app
