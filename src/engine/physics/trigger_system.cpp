#include "engine/physics/trigger_system.h"

#include <algorithm>
#include <cstdint>

#include "engine/hook_call.h"
#include "engine/physics/collision_groups.h"
#include "engine/physics/shape_overlap.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_script.h"
#include "platform/trigger_volume.h"

namespace terminus {

namespace {

void* slotPointer(int slot) { return reinterpret_cast<void*>(intptr_t(slot) + 1); }
int slotOf(const btBroadphaseProxy* proxy) { return int(reinterpret_cast<intptr_t>(proxy->m_clientObject) - 1); }

}  // namespace

TriggerSystem::TriggerSystem(std::vector<ShapeRec>& shapes, std::vector<BodyRec>& bodies, btDispatcher& dispatcher,
                             TriggerStats& stats)
    : shapes_(shapes), bodies_(bodies), dispatcher_(dispatcher), stats_(stats) {
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  // Volumes mostly stand still: rebalancing the still tree a little every step would cost
  // time in proportion to the number of volumes. It is balanced on demand instead.
  broadphase_->m_fupdates = 0;
  // Drop every pair whose boxes parted at once, so the pair list stays the live overlaps.
  broadphase_->m_cupdates = 100;
}

TriggerSystem::~TriggerSystem() {
  for (auto& s : shapes_)
    if (s.proxy) {
      broadphase_->destroyProxy(s.proxy, &dispatcher_);
      s.proxy = nullptr;
    }
}

void TriggerSystem::insert(int slot) {
  ShapeRec& s = shapes_[size_t(slot)];
  if (s.proxy) return;
  int group = s.trigger ? physics::kGroupTrigger : s.group;
  int mask = s.trigger ? physics::kTriggerMask : physics::kSeenByTriggersMask;
  s.proxy = broadphase_->createProxy(s.world.aabbMin, s.world.aabbMax, BOX_SHAPE_PROXYTYPE, slotPointer(slot), group,
                                     mask, &dispatcher_);
}

void TriggerSystem::move(int slot) {
  ShapeRec& s = shapes_[size_t(slot)];
  if (s.proxy) broadphase_->setAabb(s.proxy, s.world.aabbMin, s.world.aabbMax, &dispatcher_);
}

void TriggerSystem::remove(int slot) {
  ShapeRec& s = shapes_[size_t(slot)];
  if (!s.proxy) return;
  broadphase_->destroyProxy(s.proxy, &dispatcher_);
  s.proxy = nullptr;
}

void TriggerSystem::collect() {
  broadphase_->calculateOverlappingPairs(&dispatcher_);
  btBroadphasePairArray& pairs = broadphase_->getOverlappingPairCache()->getOverlappingPairArray();
  current_.clear();
  for (int i = 0; i < pairs.size(); ++i) {
    int a = slotOf(pairs[i].m_pProxy0);
    int b = slotOf(pairs[i].m_pProxy1);
    if (!shapes_[size_t(a)].trigger) std::swap(a, b);
    const ShapeRec& volume = shapes_[size_t(a)];
    const ShapeRec& other = shapes_[size_t(b)];
    if (!volume.trigger || other.trigger || !volume.present || !other.present) continue;
    if (volume.body >= 0 && volume.body == other.body) continue;
    ++stats_.candidatePairs;
    if (!shapesOverlap(volume.world, other.world)) continue;
    current_.push_back({volume.order, other.order, volume.handle, other.handle, a, b});
  }
  std::sort(current_.begin(), current_.end());
}

void TriggerSystem::diff() {
  events_.clear();
  changedVolumes_.clear();
  std::vector<Event> enters, stays;
  size_t i = 0, j = 0;
  while (i < previous_.size() || j < current_.size()) {
    if (j == current_.size() || (i < previous_.size() && previous_[i] < current_[j])) {
      const Pair& p = previous_[i++];
      events_.push_back({EventKind::Exit, p.volume, p.collider, p.colliderSlot});
      changedVolumes_.push_back(p.volumeSlot);
    } else if (i == previous_.size() || current_[j] < previous_[i]) {
      const Pair& p = current_[j++];
      enters.push_back({EventKind::Enter, p.volume, p.collider, p.colliderSlot});
      changedVolumes_.push_back(p.volumeSlot);
    } else {
      const Pair& p = current_[j++];
      ++i;
      stays.push_back({EventKind::Stay, p.volume, p.collider, p.colliderSlot});
    }
  }
  stats_.exits += events_.size();
  stats_.enters += enters.size();
  stats_.stays += stays.size();
  events_.insert(events_.end(), enters.begin(), enters.end());
  events_.insert(events_.end(), stays.begin(), stays.end());
}

void TriggerSystem::refreshOverlapLists(Scene& scene) {
  (void)scene;
  std::sort(changedVolumes_.begin(), changedVolumes_.end());
  changedVolumes_.erase(std::unique(changedVolumes_.begin(), changedVolumes_.end()), changedVolumes_.end());
  for (int slot : changedVolumes_) {
    const ShapeRec& v = shapes_[size_t(slot)];
    auto first = std::lower_bound(current_.begin(), current_.end(), v.order,
                                  [](const Pair& p, uint64_t order) { return p.volumeOrder < order; });
    std::vector<Handle> inside;
    for (auto it = first; it != current_.end() && it->volumeOrder == v.order; ++it) inside.push_back(it->collider);
    static_cast<TriggerVolume*>(v.part)->setOverlaps(std::move(inside));
  }
}

void TriggerSystem::update(Scene& scene) {
  ++stats_.steps;
  collect();
  diff();
  refreshOverlapLists(scene);
  previous_.swap(current_);
  // Hooks may hide, move or disable anything; the list they are called from is fixed.
  std::vector<Event> events;
  events.swap(events_);
  for (const Event& e : events) deliver(scene, e);
  events.clear();
  events_.swap(events);
}

namespace {

void send(SceneObject& object, const Collider& receiver, Collider& other, const char* hook,
          void (SceneScript::*fn)(Collider&)) {
  for (const auto& part : object.parts()) {
    auto* script = dynamic_cast<SceneScript*>(part.get());
    if (!script) continue;
    if (!receiver.activeAndEnabled() || !script->activeAndEnabled()) continue;
    callHook(script, hook, [&] { (script->*fn)(other); });
  }
}

}  // namespace

void TriggerSystem::deliver(Scene& scene, const Event& e) {
  auto* volume = dynamic_cast<Collider*>(scene.part(e.volume));
  auto* collider = dynamic_cast<Collider*>(scene.part(e.collider));
  if (!volume || !collider) return;
  if (e.kind != EventKind::Exit && !(volume->activeAndEnabled() && collider->activeAndEnabled())) return;

  const char* hook = "onVolumeStay";
  void (SceneScript::*fn)(Collider&) = &SceneScript::onVolumeStay;
  if (e.kind == EventKind::Enter) {
    hook = "onVolumeEnter";
    fn = &SceneScript::onVolumeEnter;
  } else if (e.kind == EventKind::Exit) {
    hook = "onVolumeExit";
    fn = &SceneScript::onVolumeExit;
  }
  send(volume->object(), *volume, *collider, hook, fn);
  send(collider->object(), *collider, *volume, hook, fn);
  int body = shapes_[size_t(e.colliderSlot)].body;
  if (body >= 0) {
    SceneObject& carrier = bodies_[size_t(body)].part->object();
    if (&carrier != &collider->object()) send(carrier, *collider, *volume, hook, fn);
  }
}

}  // namespace terminus
