#include "app/demo_levels.h"

#include <cstdio>
#include <algorithm>

#include "engine/engine.h"
#include "engine/kits/guidance_kit.h"
#include "platform/autopilot.h"
#include "platform/rigid_body.h"
#include "platform/text_label.h"
#include "platform/ui_text.h"
#include "platform/vehicle_controller.h"
#include "state/saved_keys.h"
#include "state/scene_list.h"

namespace terminus::app {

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

namespace {

constexpr int kBusLevels = 20;
constexpr uint64_t kLevelFrames = 60 * 60 * 12;  // a level that has not ended in 12 minutes is given up
constexpr uint64_t kAfterLevelFrames = 120;       // the complete or fail panel is shown this long
constexpr uint64_t kFindDriverFrames = 60;        // the level shows its vehicle within this

// How a level ends, in English for the driver's own record (lastEnding) and translated on
// the terminal by the catalogue's rules: "complete, 01:12 left" as "complete, %s left".
[[maybe_unused]] constexpr const char* kEndings[] = {N_("complete"), N_("complete, %s left"), N_("failed"),
                                                     N_("failed: %s"), N_("left the level"), N_("given up after %s minutes")};

void say(const std::string& line) {
  std::printf("demo: %s\n", line.c_str());
  std::fflush(stdout);
}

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
       .failed = {{"GamePlayManager", "failPanel", N_("the bus drove into a fail zone")},
                  {"Timer", "gameOverPanel", N_("the clock ran out")}},
       .clock = {{"Timer", "Timetxt"}}},
      {.flow = "jeep",
       .levels = scenes::jeep::kLevelCount,
       .levelValue = "LevelSelection.levelnumber",
       .vehicleValue = "RotateBus.selectedCar",
       .vehicles = keys::kShopCarCount,
       .levelScene = scenes::jeep::kLevel,
       .resets = {},
       .complete = {{"finish", "levelcomplete"}, {"finish5", "levelcomplete"}},
       .failed = {{"levelfail", "levelFail", N_("the jeep drove into a fail zone")},
                  {"Coundowntimer", "over", N_("the clock ran out")}},
       .clock = {{"Coundowntimer", "minustes"}, {"Coundowntimer", "seconds"}}},
  };
  return all;
}

}  // namespace

DemoDriver::DemoDriver(Engine& engine, const DemoLevels& chosen, DemoWheel wheel, const std::string& onlyFlow)
    : engine_(engine), wheel_(wheel) {
  for (const FlowPlan& plan : plans()) {
    if (!onlyFlow.empty() && onlyFlow != plan.flow) continue;
    std::vector<int> levels;
    if (chosen.upTo > 0)
      for (int n = 1; n <= std::min(chosen.upTo, plan.levels); ++n) levels.push_back(n);
    for (int n : chosen.listed)
      if (n <= plan.levels) levels.push_back(n);
    for (int n : levels) queue_.push_back({&plan, n});
  }
  all_ = queue_;
}

void DemoDriver::step() {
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

std::string DemoDriver::name() const {
  const char* flowPattern = current_.plan->flow == std::string_view("jeep") ? N_("jeep level %s") : N_("bus level %s");
  return fillIn(this->pattern(flowPattern), {std::to_string(current_.number)});
}

void DemoDriver::setShared(const char* name, const SharedValue& value) {
  if (const auto* v = engine_.registry().sharedValue(name)) v->set(value);
}

void DemoDriver::startNext() {
  current_ = queue_.front();
  queue_.pop_front();
  const FlowPlan& plan = *current_.plan;
  for (const auto& [value, start] : plan.resets) setShared(value, start);
  setShared(plan.levelValue, int32_t(current_.number));
  setShared(plan.vehicleValue, int32_t((current_.number - 1) % plan.vehicles));
  if (auto failed = engine_.loadNow(LoadRequest{.kind = LoadRequest::Kind::Flow, .index = plan.levelScene, .name = plan.flow})) {
    say(fillIn(pattern(N_("%s: cannot be played (%s)")), {name(), *failed}));
    ++loadFailures_;
    // The rest of this flow's levels share the scene: skip them too.
    std::erase_if(queue_, [&](const Level& l) { return l.plan == current_.plan; });
    return;
  }
  say(fillIn(pattern(N_("%s: started")), {name()}));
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

void DemoDriver::endLevel(const std::string& how) {
  say(fillIn(pattern(N_("%s: %s")), {name(), tr(how)}));
  lastEnding_ = how;
  ++played_;
  completed_ += how.rfind("complete", 0) == 0;
  ending_ = engine_.scene() == scene_ ? kAfterLevelFrames : 1;
}

/// The first active vehicle tagged "Player" with an autopilot gets it switched on; with
/// the guide, the first with a controller gets the guide at its wheel.
void DemoDriver::switchOnDriver() {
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
    endLevel(wheel_ == DemoWheel::Guide ? N_("no vehicle to drive") : N_("no vehicle with an autopilot to drive"));
}

void DemoDriver::tellEvents() {
  GuidanceKit* g = engine_.findKit<GuidanceKit>();
  if (!g) return;
  for (const GuideEvent& e : g->takeEvents()) {
    char held[48];
    std::snprintf(held, sizeof held, "%.1f", e.heldSeconds);
    const std::string label = tr(e.label);
    if (e.kind == GuideEvent::Kind::Served && e.label.empty())
      say(fillIn(pattern(N_("%s: stop %s served, held %s s")), {name(), std::to_string(++stops_), held}));
    else if (e.kind == GuideEvent::Kind::Served)
      say(fillIn(pattern(N_("%s: stop %s \"%s\" served, held %s s")), {name(), std::to_string(++stops_), label, held}));
    else
      say(fillIn(pattern(N_("%s: passed \"%s\"")), {name(), label}));
  }
}

/// The parts of the running level that carry the watched object fields (scenes make no
/// parts at run time, so once per level).
std::vector<DemoDriver::Watched> DemoDriver::find(const std::vector<Watch>& watches) const {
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
const DemoDriver::Watched* DemoDriver::shown(const std::vector<Watched>& watched) {
  for (const Watched& w : watched)
    if (w.part->activeAndEnabled())
      if (SceneObject* target = static_cast<ObjectRef*>(w.field->address(*w.part))->get();
          target && target->activeInHierarchy())
        return &w;
  return nullptr;
}

/// The running level's clock labels ("01" and "12"): those on the first active clock
/// (each jeep level keeps its own); none when a label is missing (no clock).
void DemoDriver::findClock() {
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
std::string DemoDriver::clockNow() const {
  std::string out;
  for (const auto& [part, label] : clock_) {
    if (!part->activeAndEnabled() || label->text.empty()) return "";
    out += (out.empty() ? "" : ":") + label->text;
  }
  return out;
}

}  // namespace terminus::app
