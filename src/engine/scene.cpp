/*
 * Owns a scene's objects, gives out handles to their parts and runs the life of its scripts.
 * create and addPart mark the cached order as dirty, and the next accessor that needs it rebuilds
 * it depth first. start wakes the active scripts and queues them, and runBeginPhase later calls
 * onBegin on those in the queue. activityChanged and scriptEnabledChanged bring in scripts shown
 * or enabled afterwards through the same wake and queue. Hooks may show, hide or create things
 * while these loops run, so flags are set before a hook is called and state is tested again after
 * it.
 */
#include "platform/scene.h"

#include <algorithm>
#include <atomic>

#include "engine/hook_call.h"
#include "platform/registry.h"
#include "engine/scheduler.h"
#include "platform/scene_script.h"

namespace terminus {

namespace {
// Each scene stamps its part handles with its own serial, so a handle kept from an old
// scene never resolves in a new one.
std::atomic<uint32_t> gSceneSerial{0};
// Bounds the rounds of one begin phase, since scripts that keep queuing others would otherwise
// hold the frame forever.
constexpr int kMaxBeginRounds = 10000;
}  // namespace

Scene::Scene(Runtime& runtime, std::string name, int buildIndex)
    : runtime_(runtime), name_(std::move(name)), buildIndex_(buildIndex) {
  serial_ = ++gSceneSerial;
  // The counter wraps to 0 after 2^32 scenes; that value is skipped, so no scene has serial 0.
  if (serial_ == 0) serial_ = ++gSceneSerial;
}

Scene::~Scene() {
  // Parts may look at their objects while they are destroyed: drop parts first.
  for (auto& o : objects_) o->parts_.clear();
}

void Scene::load(int index) { runtime_.requestLoad({LoadRequest::Kind::Index, index, {}}); }
void Scene::load(std::string_view sceneName) {
  runtime_.requestLoad({LoadRequest::Kind::Name, 0, std::string(sceneName)});
}
void Scene::reload() { runtime_.requestLoad({LoadRequest::Kind::Reload, buildIndex_, name_}); }

SceneObject* Scene::findWithTag(std::string_view tag) const {
  for (auto* o : objectsInOrder())
    if (o->activeInHierarchy() && o->tag() == tag) return o;
  return nullptr;
}

// Walks the path one name at a time from the roots, inactive objects included. The first sibling
// with a matching name is taken without going back: with two roots "A", "A/B" looks only under the
// first. An empty path finds nothing.
SceneObject* Scene::find(std::string_view path) const {
  const std::vector<SceneObject*>* level = &roots_;
  SceneObject* found = nullptr;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    found = nullptr;
    for (auto* o : *level)
      if (o->name() == head) {
        found = o;
        break;
      }
    if (!found) return nullptr;
    level = &found->children_;
  }
  return found;
}

SceneObject& Scene::create(std::string name, SceneObject* parent) {
  objects_.push_back(std::make_unique<SceneObject>(std::move(name)));
  SceneObject& o = *objects_.back();
  o.scene_ = this;
  o.parent_ = parent;
  if (parent) {
    parent->children_.push_back(&o);
    ++parent->childrenStamp_;  // a path made of the children has one more
  }
  else roots_.push_back(&o);
  orderDirty_ = true;
  return o;
}

Part& Scene::addPart(SceneObject& object, std::unique_ptr<Part> part) {
  // Taken before the pointer is moved into the object below.
  Part& p = *part;
  p.object_ = &object;
  p.kind_ = runtime_.registry().find(std::type_index(typeid(p)));
  // The index is the part's place in parts_, so entries there must not be moved or erased while
  // handles are in use.
  p.handle_ = Handle{uint32_t(parts_.size()), serial_};
  parts_.push_back(&p);
  object.parts_.push_back(std::move(part));
  orderDirty_ = true;
  return p;
}

Part* Scene::part(Handle h) const {
  if (h.generation != serial_ || h.index >= parts_.size()) return nullptr;
  return parts_[h.index];
}

const std::vector<SceneObject*>& Scene::objectsInOrder() const {
  if (orderDirty_) rebuildOrder();
  return order_;
}

const std::vector<SceneScript*>& Scene::scripts() const {
  if (orderDirty_) rebuildOrder();
  return scripts_;
}

const std::vector<SceneScript*>& Scene::frameScripts() const {
  if (orderDirty_) rebuildOrder();
  return frameScripts_;
}

const std::vector<SceneScript*>& Scene::afterFrameScripts() const {
  if (orderDirty_) rebuildOrder();
  return afterFrameScripts_;
}

// Parents come before their children and siblings keep their order: roots A and B, with C and D
// under A, give A, C, D, B. The stack hands out the last entry first, so roots and children go in
// reversed. The lists are refilled in place, so a loop over a returned reference breaks if a
// rebuild happens inside it.
void Scene::rebuildOrder() const {
  order_.clear();
  scripts_.clear();
  frameScripts_.clear();
  afterFrameScripts_.clear();
  std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->order_ = uint32_t(order_.size());
    order_.push_back(o);
    for (auto& p : o->parts_)
      if (auto* s = partAs<SceneScript>(p.get())) {
        s->sceneOrder_ = uint32_t(scripts_.size());
        scripts_.push_back(s);
        // A script without a registered kind goes into both frame lists, as nothing tells which
        // hooks it has.
        if (!s->kind() || s->kind()->hasFrame) frameScripts_.push_back(s);
        if (!s->kind() || s->kind()->hasAfterFrame) afterFrameScripts_.push_back(s);
      }
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  orderDirty_ = false;
}

void Scene::wake(SceneScript& s) {
  // Set before the hook, so that a script shown again from its own onWake is not woken twice.
  s.woken_ = true;
  callHook(&s, "onWake", [&] { s.onWake(); });
  // onWake may have hidden or disabled the script, so this is tested after it.
  if (s.activeAndEnabled()) callHook(&s, "onShown", [&] { s.onShown(); });
}

void Scene::queueBegin(SceneScript& s) {
  // The two flags keep a script in the queue at most once and out of it after it has begun.
  if (s.begun_ || s.waitingToBegin_) return;
  s.waitingToBegin_ = true;
  waitingToBegin_.push_back(&s);
}

void Scene::start() {
  rebuildOrder();
  // Works in one pass because order_ has each parent before its children, so the parent's flag is
  // already final.
  for (auto* o : order_) o->activeInHierarchy_ = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
  started_ = true;
  for (auto* o : order_)
    for (auto& p : o->parts_) p->onActivityChanged();
  // Scripts are woken in scene order; one may hide another before its turn.
  std::vector<SceneScript*> snapshot = scripts_;
  for (auto* s : snapshot) {
    // A hook of an earlier script may have hidden this one, or shown it and so woken it through
    // activityChanged.
    if (!s->activeAndEnabled() || s->woken_) continue;
    wake(*s);
    queueBegin(*s);
  }
}

void Scene::runBeginPhase() {
  for (int round = 0; !waitingToBegin_.empty(); ++round) {
    if (round == kMaxBeginRounds) {
      reportContentFault("scripts keep showing each other in the begin phase; the rest begin next frame");
      return;
    }
    // The sort below uses sceneOrder_, which is stale after objects or parts were added.
    if (orderDirty_) rebuildOrder();
    std::vector<SceneScript*> batch;
    // Scripts queued by the hooks of this batch land in the emptied list and begin in the next
    // round.
    batch.swap(waitingToBegin_);
    std::sort(batch.begin(), batch.end(),
              [](const SceneScript* a, const SceneScript* b) { return a->sceneOrder_ < b->sceneOrder_; });
    for (auto* s : batch) {
      // Cleared even when the script is passed over, or queueBegin would refuse it later.
      s->waitingToBegin_ = false;
      if (s->begun_ || !s->activeAndEnabled()) continue;  // queued again when shown or enabled
      s->begun_ = true;
      callHook(s, "onBegin", [&] { s->onBegin(); });
    }
  }
}

void Scene::activityChanged(const std::vector<SceneObject*>& changed, bool nowActive) {
  for (auto* o : changed)
    for (auto& p : o->parts_) p->onActivityChanged();
  // Before start the hooks are left to start itself; once the scene is ending, no more are called
  // from here.
  if (!started_ || ending_) return;
  // `changed` is depth first from the object that was shown or hidden.
  for (auto* o : changed) {
    // Counts by index because a hook may add a part to this object, which would invalidate
    // iterators.
    for (size_t i = 0; i < o->parts_.size(); ++i) {
      auto* s = partAs<SceneScript>(o->parts_[i].get());
      if (!s) continue;
      if (nowActive) {
        if (!s->activeAndEnabled()) continue;
        if (!s->woken_) wake(*s);
        else callHook(s, "onShown", [&] { s->onShown(); });
        queueBegin(*s);
      } else {
        if (o->activeInHierarchy()) continue;  // shown again by an earlier onHidden
        // The script's runs are ended before onHidden is called, and also for a script that is
        // disabled or was never woken.
        runtime_.scheduler().endRunsOf(*s);
        if (s->enabled() && s->woken_) callHook(s, "onHidden", [&] { s->onHidden(); });
      }
    }
  }
}

// Disabling does nothing here. A script enabled for the first time is woken, and queueBegin
// ignores one that has already begun.
void Scene::scriptEnabledChanged(SceneScript& s) {
  if (!started_ || ending_ || !s.activeAndEnabled()) return;
  if (!s.woken_) wake(s);
  queueBegin(s);
}

void Scene::end() {
  // Set first, so that objects hidden by an onHidden hook do not set off further hooks through
  // activityChanged.
  ending_ = true;
  for (auto* s : scripts())
    if (s->activeAndEnabled() && s->woken_) callHook(s, "onHidden", [&] { s->onHidden(); });
}

}  // namespace terminus
