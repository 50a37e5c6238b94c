#pragma once
// What a scene may cost the physics, counted from the loader's model before anything is
// built: a file far under the size limits can still ask for thousands of bodies stacked on
// one point, which the physics library answers with gigabytes of contact pairs. Such a
// scene is refused with the file and the pointer of the first part past the limit.
//
// The limits are about ten times the largest shipped level (docs/reliability.md, "Budgets
// on work", has the figures they were chosen from).
#include <cstddef>

namespace terminus {

/// Most `RigidBody` parts in one scene, every prefab instance counted.
inline constexpr std::size_t kMaxSceneBodies = 1000;
/// Most colliders (`BoxCollider` and `TriggerVolume` parts) in one scene.
inline constexpr std::size_t kMaxSceneColliders = 15000;
/// Most bodies whose objects stand near one point: in one body's cell of kStackCell metres
/// and the 26 cells around it (a cube of three cells a side). Bodies that close may all
/// touch, and the physics pays for every pair of them.
inline constexpr std::size_t kMaxBodiesAtOnePoint = 64;
/// The side of the cells points are compared in (metres).
inline constexpr float kStackCell = 1.0f;

namespace scene {
struct SceneModel;
class Errors;

/// Adds an error for each limit above that `model` passes (once per limit).
void checkWorkBudget(const SceneModel& model, Errors& errors);
}  // namespace scene

}  // namespace terminus
