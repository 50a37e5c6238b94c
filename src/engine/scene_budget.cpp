/*
 * Walks the object tree of a scene model, works out where each object stands in the world, and
 * adds an error when rigid bodies or colliders pass a limit. One walk covers all the roots, so the
 * counters and the map of occupied cells span the whole scene. Parents come before children
 * because a child's pose is built from its parent's. The model is only read; the result is
 * whatever was added to the errors.
 */
#include "engine/scene_budget.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "engine/scene_model.h"
#include "platform/registry.h"

namespace terminus::scene {

namespace {

struct Pose {
  Vec3 position{};
  Quat rotation{};
  Vec3 scale{1, 1, 1};
};

class BudgetWalk {
 public:
  explicit BudgetWalk(Errors& errors) : errors_(errors) {}

  void walk(const ObjectModel& o, const Pose& parent) {
    Pose world;
    // The offset is scaled along the parent's own axes before it is turned: with a parent scale of
    // 2, a local x of 3 becomes 6 along the parent's rotated x axis.
    const Vec3 scaled{o.position.x * parent.scale.x, o.position.y * parent.scale.y, o.position.z * parent.scale.z};
    world.position = parent.position + parent.rotation * scaled;
    world.rotation = parent.rotation * Quat::fromEuler(o.rotation);
    world.scale = {parent.scale.x * o.scale.x, parent.scale.y * o.scale.y, parent.scale.z * o.scale.z};
    // Inactive objects and disabled parts count as well, since neither flag is looked at.
    for (const PartModel& p : o.parts) {
      if (!p.kind) continue;
      if (p.kind->name == "RigidBody") body(p, world.position);
      else if (p.kind->name == "BoxCollider" || p.kind->name == "TriggerVolume") collider(p);
    }
    for (const auto& c : o.children) walk(*c, world);
  }

 private:
  using Cell = std::tuple<std::int64_t, std::int64_t, std::int64_t>;

  static std::int64_t cellOf(float v) {
    // floor keeps both sides of zero apart: with 1 m cells, -0.3 falls in cell -1 and 0.3 in cell
    // 0. The clamp keeps the cast to an integer defined and leaves room for the neighbour search
    // to add or subtract 1; a NaN or infinite place goes to cell 0.
    const double c = std::floor(double(v) / double(kStackCell));
    return std::isfinite(c) ? std::int64_t(std::fmax(-1e15, std::fmin(1e15, c))) : 0;
  }

  void body(const PartModel& p, Vec3 at) {
    // Testing for equality reports this once, at body 1001, and not again for each later one.
    if (++bodies_ == kMaxSceneBodies + 1)
      errors_.add(p.where, "the scene holds more than " + std::to_string(kMaxSceneBodies) +
                               " rigid bodies (every prefab instance counted)");
    // Past the scene's limit the scene is refused anyway: the crowding is not counted on.
    if (bodies_ > kMaxSceneBodies || stackReported_) return;
    const Cell c{cellOf(at.x), cellOf(at.y), cellOf(at.z)};
    ++cells_[c];
    // The bodies in this body's cell and the 26 around it: those it may touch.
    std::size_t near = 0;
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dz = -1; dz <= 1; ++dz)
          if (auto it = cells_.find(Cell{std::get<0>(c) + dx, std::get<1>(c) + dy, std::get<2>(c) + dz});
              it != cells_.end())
            near += it->second;
    // The count includes this body, entered just above: 64 pass, 65 do not.
    if (near > kMaxBodiesAtOnePoint) {
      stackReported_ = true;
      errors_.add(p.where, "more than " + std::to_string(kMaxBodiesAtOnePoint) +
                               " rigid bodies stand near one point (within a 3 m cube around " + std::to_string(at.x) +
                               ", " + std::to_string(at.y) + ", " + std::to_string(at.z) +
                               "); the physics would pay for every pair of them");
    }
  }

  void collider(const PartModel& p) {
    if (++colliders_ == kMaxSceneColliders + 1)
      errors_.add(p.where, "the scene holds more than " + std::to_string(kMaxSceneColliders) +
                               " colliders and trigger volumes (every prefab instance counted)");
  }

  Errors& errors_;
  std::size_t bodies_ = 0, colliders_ = 0;
  std::map<Cell, std::size_t> cells_;
  bool stackReported_ = false;
};

}  // namespace

void checkWorkBudget(const SceneModel& model, Errors& errors) {
  BudgetWalk walk(errors);
  for (const auto& root : model.roots) walk.walk(*root, Pose{});
}

}  // namespace terminus::scene
