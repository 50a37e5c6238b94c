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
  // Volumes mostly stand still. Bullet rebalances its tree of still proxies a little every
  // step for a while after anything comes to rest there, in proportion to their number;
  // ours is built balanced instead (see flush()), so one pass a step is enough.
  broadphase_->m_fupdates = 0;
  // Drop every pair whose boxes parted at once, so the pair list stays the live overlaps.
  broadphase_->m_cupdates = 100;
  // A moving proxy's leaf reaches ahead along its motion (half its size), so it searches
  // the tree again only every few steps; the exact tests sort out what is really inside.
  broadphase_->m_prediction = 2;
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
  if (s.proxy || s.pending) return;
  s.pending = true;
  pending_.push_back(slot);
}

void TriggerSystem::move(int slot) {
  ShapeRec& s = shapes_[size_t(slot)];
  if (s.proxy) broadphase_->setAabb(s.proxy, s.world.aabbMin, s.world.aabbMax, &dispatcher_);
}

void TriggerSystem::remove(int slot) {
  ShapeRec& s = shapes_[size_t(slot)];
  if (s.pending) {
    s.pending = false;
    pending_.erase(std::find(pending_.begin(), pending_.end(), slot));
  }
  if (!s.proxy) return;
  broadphase_->destroyProxy(s.proxy, &dispatcher_);
  s.proxy = nullptr;
}

void TriggerSystem::flush() {
  if (pending_.empty()) return;
  bool bulk = pending_.size() >= kBulkInsert;
  if (bulk) {
    // Bullet's tree takes one leaf at a time, each beside the most similar one: fed a
    // scene's grid of volumes in order it grows into a deep chain (seconds to build, slow
    // to search). A fixed shuffle keeps it shallow; it is then rebuilt top down.
    auto mix = [](uint64_t v) {
      v += 0x9e3779b97f4a7c15ull;
      v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ull;
      v = (v ^ (v >> 27)) * 0x94d049bb133111ebull;
      return v ^ (v >> 31);
    };
    std::sort(pending_.begin(), pending_.end(), [&](int a, int b) { return mix(uint64_t(a)) < mix(uint64_t(b)); });
  }
  for (int slot : pending_) {
    ShapeRec& s = shapes_[size_t(slot)];
    s.pending = false;
    int group = s.trigger ? physics::kGroupTrigger : s.group;
    int mask = s.trigger ? physics::kTriggerMask : physics::kSeenByTriggersMask;
    s.proxy = broadphase_->createProxy(s.world.aabbMin, s.world.aabbMax, BOX_SHAPE_PROXYTYPE, slotPointer(slot), group,
                                       mask, &dispatcher_);
  }
  pending_.clear();
  if (bulk) {
    // New proxies join the still set after two passes; then build it top down.
    broadphase_->calculateOverlappingPairs(&dispatcher_);
    broadphase_->calculateOverlappingPairs(&dispatcher_);
    // Bullet's own rebuild finishes each group of 128 leaves with a cubic search (half a
    // second for 32,000 volumes); groups of 4 keep it n log n.
    broadphase_->m_sets[1].optimizeTopDown(4);
  }
}

// A pair's exact test is kept in the pair (the low bits Bullet leaves to its user here:
// this broadphase's pairs never reach a dispatcher's near callback) with the sum of both
// shapes' world-change counts, and made again only when either shape was made again: a
// volume over still ground is tested once, not at every step.
bool TriggerSystem::exactOverlap(btBroadphasePair& pair, const ShapeRec& volume, const ShapeRec& other) {
  const uint32_t key = (volume.worldChanges + other.worldChanges) & 0x3fff'ffffu;
  const uint32_t kept = uint32_t(pair.m_internalTmpValue);
  if ((kept & 2u) && (kept >> 2) == key) return kept & 1u;
  const bool overlap = shapesOverlap(volume.world, other.world);
  pair.m_internalTmpValue = int((key << 2) | 2u | (overlap ? 1u : 0u));
  return overlap;
}

void TriggerSystem::collect() {
  flush();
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
    if (!exactOverlap(pairs[i], volume, other)) continue;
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
      events_.push_back({EventKind::Exit, p.volume, p.collider, p.volumeSlot, p.colliderSlot});
      changedVolumes_.push_back(p.volumeSlot);
    } else if (i == previous_.size() || current_[j] < previous_[i]) {
      const Pair& p = current_[j++];
      enters.push_back({EventKind::Enter, p.volume, p.collider, p.volumeSlot, p.colliderSlot});
      changedVolumes_.push_back(p.volumeSlot);
    } else {
      const Pair& p = current_[j++];
      ++i;
      stays.push_back({EventKind::Stay, p.volume, p.collider, p.volumeSlot, p.colliderSlot});
    }
  }
  stats_.exits += events_.size();
  stats_.enters += enters.size();
  stats_.stays += stays.size();
  events_.insert(events_.end(), enters.begin(), enters.end());
  events_.insert(events_.end(), stays.begin(), stays.end());
}

void TriggerSystem::refreshOverlapLists() {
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
  refreshOverlapLists();
  previous_.swap(current_);
  // Hooks may hide, move or disable anything; the list they are called from is fixed.
  std::vector<Event> events;
  events.swap(events_);
  changedVolumes_.clear();
  for (const Event& e : events)
    if (!deliver(scene, e) && e.kind == EventKind::Enter) forget(e);
  if (!changedVolumes_.empty()) {
    current_.swap(previous_);
    refreshOverlapLists();
    current_.swap(previous_);
  }
  events.clear();
  events_.swap(events);
}

void TriggerSystem::forget(const Event& e) {
  // An enter that reached nobody because a side went away before its turn: the pair never
  // began for the scripts, so it must not end for them either (no lone exit next step). If
  // both sides are still there at the next step, it enters then.
  const ShapeRec& volume = shapes_[size_t(e.volumeSlot)];
  const ShapeRec& collider = shapes_[size_t(e.colliderSlot)];
  Pair key{volume.order, collider.order, e.volume, e.collider, e.volumeSlot, e.colliderSlot};
  auto it = std::lower_bound(previous_.begin(), previous_.end(), key);
  if (it == previous_.end() || !it->sameAs(key)) return;
  previous_.erase(it);
  changedVolumes_.push_back(e.volumeSlot);
}

namespace {

void send(const std::vector<SceneScript*>& scripts, const Collider& receiver, Collider& other, const char* hook,
          void (SceneScript::*fn)(Collider&)) {
  for (SceneScript* script : scripts) {
    if (!receiver.activeAndEnabled() || !script->activeAndEnabled()) continue;
    callHook(script, hook, [&] { (script->*fn)(other); });
  }
}

}  // namespace

bool TriggerSystem::deliver(Scene& scene, const Event& e) {
  const ShapeRec& vs = shapes_[size_t(e.volumeSlot)];
  const ShapeRec& cs = shapes_[size_t(e.colliderSlot)];
  // The pair is keyed by handles; a handle that no longer names its part reaches no one.
  if (scene.part(e.volume) != vs.part || scene.part(e.collider) != cs.part) return false;
  Collider* volume = vs.part;
  Collider* collider = cs.part;
  if (e.kind != EventKind::Exit && !(volume->activeAndEnabled() && collider->activeAndEnabled())) return false;

  const char* hook = "onVolumeStay";
  void (SceneScript::*fn)(Collider&) = &SceneScript::onVolumeStay;
  if (e.kind == EventKind::Enter) {
    hook = "onVolumeEnter";
    fn = &SceneScript::onVolumeEnter;
  } else if (e.kind == EventKind::Exit) {
    hook = "onVolumeExit";
    fn = &SceneScript::onVolumeExit;
  }
  send(vs.scripts, *volume, *collider, hook, fn);
  send(cs.scripts, *collider, *volume, hook, fn);
  if (cs.body >= 0) {
    const BodyRec& carrier = bodies_[size_t(cs.body)];
    if (&carrier.part->object() != &collider->object()) send(carrier.scripts, *collider, *volume, hook, fn);
  }
  return true;
}

}  // namespace terminus
