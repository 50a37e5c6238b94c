#include "platform/scene_object.h"

#include <bit>
#include <cstdint>

#include "platform/scene.h"

namespace terminus {

namespace {

/// Quat::fromEuler of a turn, kept for the turns asked for lately: each spinner asks for
/// the same small turn every frame (its speed times the fixed frame), whose sines and
/// cosines are the same bits every time. Kept by the angles' bits (a signed zero is its
/// own turn), so the answer is fromEuler's own.
Quat turnOf(Vec3 e) {
  struct Kept {
    uint32_t x = 0, y = 0, z = 0;
    Quat q{};
    bool used = false;
  };
  constexpr uint32_t kKept = 64;
  thread_local Kept kept[kKept];
  uint32_t x = std::bit_cast<uint32_t>(e.x), y = std::bit_cast<uint32_t>(e.y), z = std::bit_cast<uint32_t>(e.z);
  Kept& k = kept[((x * 73856093u) ^ (y * 19349663u) ^ (z * 83492791u)) >> 26];
  if (!k.used || k.x != x || k.y != y || k.z != z) k = {x, y, z, Quat::fromEuler(e), true};
  return k.q;
}

}  // namespace

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

SceneObject& inertObject() {
  thread_local std::unique_ptr<SceneObject> ring[kInertRing];
  thread_local size_t next = 0;
  // Call 65 on a thread lands on the slot of call 1 and destroys the object there, so a caller
  // must not keep the reference.
  auto& slot = ring[next++ % kInertRing];
  slot = std::make_unique<SceneObject>("(missing)");
  return *slot;
}

std::string SceneObject::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

void SceneObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  // Without a scene only the object's own flag changes; nothing is passed down or reported.
  if (!scene_) return;
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
  std::vector<SceneObject*> changed;
  refreshActivity(parentActive, changed);
  if (!changed.empty()) scene_->activityChanged(changed, activeInHierarchy_);
}

void SceneObject::refreshActivity(bool parentActive, std::vector<SceneObject*>& changed) {
  bool now = parentActive && activeSelf_;
  // A node that does not flip ends the descent: a child switched off itself stays inactive when
  // its parent is shown, and so does everything below it. Parents enter the list before their
  // children.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  changed.push_back(this);
  for (auto* c : children_) c->refreshActivity(now, changed);
}

Vec3 SceneObject::parentPosition() const { return parent_ ? parent_->position() : Vec3{}; }
Quat SceneObject::parentRotation() const { return parent_ ? parent_->rotation() : Quat{}; }

// The same sums as a walk up the parents would make, from the parent's kept pose.
void SceneObject::computeWorld() const {
  if (!parent_) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
  } else {
    parent_->refreshWorld();
    worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * localPosition_;
    worldRotation_ = (parent_->worldRotation_ * localRotation_).normalized();
  }
  worldDirty_ = false;
}

void SceneObject::invalidateWorld() {
  if (worldDirty_) return;  // and so is everything below it
  worldDirty_ = true;
  ++worldStamp_;
  if (parent_) ++parent_->childrenStamp_;
  for (auto* c : children_) c->invalidateWorld();
}

void SceneObject::setPosition(Vec3 p) {
  if (!parent_) localPosition_ = p;
  else localPosition_ = parentRotation().conjugate() * (p - parentPosition());
  invalidateWorld();
  poseWritten();
}

void SceneObject::setRotation(Quat q) {
  localRotation_ = parent_ ? (parentRotation().conjugate() * q).normalized() : q.normalized();
  invalidateWorld();
  poseWritten();
}

void SceneObject::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  invalidateWorld();
  poseWritten();
}

void SceneObject::setLocalRotation(Quat q) {
  localRotation_ = q.normalized();
  invalidateWorld();
  poseWritten();
}

void SceneObject::storeWorldPose(Vec3 p, Quat q) {
  if (!parent_) {
    localPosition_ = p;
    localRotation_ = q.normalized();
  } else {
    Quat inverseParent = parentRotation().conjugate();
    localPosition_ = inverseParent * (p - parentPosition());
    localRotation_ = (inverseParent * q).normalized();
  }
  invalidateWorld();
}

void SceneObject::setPose(Vec3 p, Quat q) {
  storeWorldPose(p, q);
  poseWritten();
}

void SceneObject::setPoseFromPhysics(Vec3 p, Quat q) {
  storeWorldPose(p, q);
  // The write is counted but onPoseWritten() is skipped; otherwise a RigidBody would report the
  // simulation's own result back to its link as a new pose write.
  ++poseVersion_;
}

// About its own axes: world = parent * local, so turning the world rotation on its right is
// turning the local one, without walking up to the parent's rotation and back.
void SceneObject::turn(Vec3 eulerDegrees) { setLocalRotation(localRotation_ * turnOf(eulerDegrees)); }

void SceneObject::orbit(Vec3 point, Vec3 axis, float degrees) {
  Quat q = Quat::axisAngle(axis, degrees);
  // Both arguments are worked out from the old pose before anything is written, and the parts hear
  // of one write, not two.
  setPose(point + q * (position() - point), q * rotation());
}

uint64_t SceneObject::poseVersion() const {
  uint64_t v = poseVersion_;
  for (const SceneObject* p = parent_; p; p = p->parent_) v += p->poseVersion_;
  return v;
}

void SceneObject::poseWritten() {
  ++poseVersion_;
  for (auto& p : parts_) p->onPoseWritten();
}

SceneObject& SceneObject::child(int i) const {
  if (i >= 0 && i < childCount()) return *children_[size_t(i)];
  reportContentFault("child " + std::to_string(i) + " of '" + path() + "', which has " +
                     std::to_string(childCount()));
  return inertObject();
}

SceneObject* SceneObject::findChild(std::string_view childName) const {
  for (auto* c : children_)
    if (c->name_ == childName) return c;
  return nullptr;
}

}  // namespace terminus
