#pragma once
// TriggerSystem: which colliders are inside which volumes, step by step. Volumes and
// colliders have proxies in a broadphase of their own (a dynamic AABB tree), so the cost
// of a step follows what moved and the pairs that overlap, never volumes times colliders.
// Broadphase pairs are confirmed with exact box / sphere / height tests.
//
// After each physics step update():
//   1 builds the set of overlapping (volume, collider) pairs of present parts, keyed by
//     part handles, skipping colliders of the volume's own body;
//   2 diffs it with the last step's set: gone -> exit, new -> enter, kept -> stay;
//   3 builds the whole event list (exits, then enters, then stays; each by volume, then
//     collider, in scene order) before any hook runs;
//   4 delivers each event in turn, to the scripts on the volume's object (`other` is the
//     collider), then on the collider's object and on its body's object if that differs
//     (`other` is the volume). A receiver is skipped when it (or the volume or collider it
//     speaks for) is not active and enabled at its turn; enters and stays are skipped
//     altogether when either side has gone by then, while an exit still reaches the side
//     that remains (a hidden or disabled part's pairs end at the next step). An enter
//     skipped that way is forgotten: no exit follows it, and the pair enters again at the
//     next step if both sides are back by then.
#include <memory>
#include <vector>

#include "engine/physics/physics_records.h"
#include "engine/physics/trigger_stats.h"

namespace terminus {

class Scene;

class TriggerSystem {
 public:
  TriggerSystem(std::vector<ShapeRec>& shapes, std::vector<BodyRec>& bodies, btDispatcher& dispatcher,
                TriggerStats& stats);
  ~TriggerSystem();
  TriggerSystem(const TriggerSystem&) = delete;
  TriggerSystem& operator=(const TriggerSystem&) = delete;

  /// The shape became present (its world shape is valid).
  void insert(int slot);
  /// Its world shape changed.
  void move(int slot);
  /// It left the world; its pairs end at the next update.
  void remove(int slot);
  /// After a physics step: diff the overlaps and deliver the events.
  void update(Scene& scene);

 private:
  struct Pair {
    uint64_t volumeOrder;
    uint64_t colliderOrder;
    Handle volume;
    Handle collider;
    int volumeSlot;
    int colliderSlot;
    bool operator<(const Pair& o) const {
      return volumeOrder != o.volumeOrder ? volumeOrder < o.volumeOrder : colliderOrder < o.colliderOrder;
    }
    bool sameAs(const Pair& o) const { return volumeOrder == o.volumeOrder && colliderOrder == o.colliderOrder; }
  };
  enum class EventKind { Enter, Stay, Exit };
  struct Event {
    EventKind kind;
    Handle volume;
    Handle collider;
    int volumeSlot;
    int colliderSlot;
  };

  /// Proxies of shapes that became present since the last step, made in one go.
  void flush();
  void collect();
  bool exactOverlap(btBroadphasePair& pair, const ShapeRec& volume, const ShapeRec& other);
  void diff();
  void refreshOverlapLists();
  /// False when the event reached no one because a side had gone at its turn.
  bool deliver(Scene& scene, const Event& e);
  void forget(const Event& e);

  std::vector<ShapeRec>& shapes_;
  std::vector<BodyRec>& bodies_;
  btDispatcher& dispatcher_;
  TriggerStats& stats_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::vector<Pair> previous_;
  std::vector<Pair> current_;
  std::vector<Event> events_;
  std::vector<int> changedVolumes_;
  std::vector<int> pending_;
  static constexpr size_t kBulkInsert = 64;
};

}  // namespace terminus
