#pragma once
// SceneObject: a node of the loaded scene with a name, a tag, an active flag, a transform,
// ordered children and attached parts. Names and tags compare as exact, case-sensitive text.
//
// Contents: identity | activity | transform | hierarchy | parts
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content_fault.h"
#include "platform/math.h"
#include "platform/part.h"
#include "platform/part_cast.h"

namespace terminus {

class Scene;

class SceneObject {
 public:
  explicit SceneObject(std::string name = {});
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  // -- identity -----------------------------------------------------------------------
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  /// The scene that owns this object; null for the inert object.
  Scene* scene() const { return scene_; }
  bool inert() const { return scene_ == nullptr; }
  /// Path from the root, names joined by '/'.
  std::string path() const;

  // -- activity -----------------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Show or hide. Scripts below that become active get onWake (first time) and onShown;
  /// those that become inactive get onHidden and lose their sequence runs. Code that is
  /// running (including the caller) always runs to its end.
  void setActive(bool on);

  // -- transform (world unless named local; Euler angles in degrees) --------------------
  // The world pose is kept, with a mark that a write to this object's pose or to any
  // ancestor's sets (the write marks the object and what hangs below it); a read of a
  // marked object turns its local pose to world once, from its parent's kept pose, and
  // every read after that until the next move is a lookup. The figures are the same as
  // walking up the parents at every read.
  Vec3 position() const {
    refreshWorld();
    return worldPosition_;
  }
  void setPosition(Vec3 p);
  Quat rotation() const {
    refreshWorld();
    return worldRotation_;
  }
  /// World position and rotation together: what position() and rotation() give.
  void worldPose(Vec3& position, Quat& rotation) const {
    refreshWorld();
    position = worldPosition_;
    rotation = worldRotation_;
  }
  /// Changes whenever this object's world pose may have changed since it was last read
  /// (its own write or an ancestor's): a reader that keeps something made from the world
  /// pose compares it to know when to make it again.
  uint32_t worldPoseStamp() const { return worldStamp_; }
  /// Changes whenever a child's world pose may have changed since it was last read, or a
  /// child was added: what a path made of its children compares.
  uint32_t childrenPoseStamp() const { return childrenStamp_; }
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().euler(); }
  void setEulerAngles(Vec3 deg) { setRotation(Quat::fromEuler(deg)); }
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q);
  Vec3 localEulerAngles() const { return localRotation_.euler(); }
  void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::fromEuler(deg)); }
  /// Scale of this object's own shape; not inherited by children.
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }
  void setPose(Vec3 position, Quat rotation);
  /// Turn about the object's own axes by Euler degrees (the same order as setEulerAngles).
  void turn(Vec3 eulerDegrees);
  /// Rotate about `axis` (world) through `point` by `degrees`: moves the position and
  /// turns the orientation together.
  void orbit(Vec3 point, Vec3 axis, float degrees);
  /// Copy world position and rotation of another object.
  void copyPose(const SceneObject& from) { setPose(from.position(), from.rotation()); }
  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  /// Counts every pose write, own or an ancestor's; lets kits see that something moved it.
  uint64_t poseVersion() const;
  /// Engine only: write the world pose without telling the parts (physics write-back).
  void setPoseFromPhysics(Vec3 position, Quat rotation);

  // -- hierarchy ------------------------------------------------------------------------
  SceneObject* parent() const { return parent_; }
  int childCount() const { return int(children_.size()); }
  /// Child i; past the end this is a content fault and gives the inert object.
  SceneObject& child(int i) const;
  const std::vector<SceneObject*>& children() const { return children_; }
  /// This object is `outer` or lies somewhere below it.
  bool isWithin(const SceneObject& outer) const {
    for (const SceneObject* at = this; at; at = at->parent_)
      if (at == &outer) return true;
    return false;
  }
  /// Direct child with this name, or null.
  SceneObject* findChild(std::string_view childName) const;
  /// Position in the scene's depth-first order (smaller comes first).
  uint32_t order() const { return order_; }

  // -- parts ----------------------------------------------------------------------------
  const std::vector<std::unique_ptr<Part>>& parts() const { return parts_; }
  /// First part of kind T on this object, enabled or not, or null.
  template <class T>
  T* tryPart() const {
    for (auto& p : parts_)
      if (auto* t = partAs<T>(p.get())) return t;
    return nullptr;
  }
  /// First part of kind T; a missing part is a content fault and gives an inert T.
  template <class T>
  T& part() const;
  /// Parts of kind T on this object and its active descendants, in scene order.
  template <class T>
  std::vector<T*> partsInChildren() const {
    std::vector<T*> out;
    collect<T>(out, true);
    return out;
  }

 private:
  friend class Scene;
  template <class T>
  void collect(std::vector<T*>& out, bool isRoot) const {
    if (!isRoot && !activeSelf_) return;
    for (auto& p : parts_)
      if (auto* t = partAs<T>(p.get())) out.push_back(t);
    for (auto* c : children_) c->collect(out, false);
  }
  void refreshActivity(bool parentActive, std::vector<SceneObject*>& changed);
  void poseWritten();
  void refreshWorld() const {
    if (worldDirty_) [[unlikely]]
      computeWorld();
  }
  void computeWorld() const;
  /// The local pose changed: this object's world pose and those below it are stale.
  void invalidateWorld();
  void storeWorldPose(Vec3 position, Quat rotation);
  Vec3 parentPosition() const;
  Quat parentRotation() const;

  std::string name_;
  std::string tag_;
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Part>> parts_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  uint64_t poseVersion_ = 0;
  // The kept world pose (valid while !worldDirty_). A clean object has clean ancestors, so
  // a marked object's descendants are marked too and invalidateWorld() stops there. The
  // stamps are only compared for equality: 32 bits wrap after billions of moves.
  mutable Vec3 worldPosition_{};
  uint32_t worldStamp_ = 0;
  mutable Quat worldRotation_{};
  uint32_t childrenStamp_ = 0;
  uint32_t order_ = 0;
  mutable bool worldDirty_ = true;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
};

/// How many inert values of one kind stay alive at once: enough for any expression or
/// hook that meets several missing things (`a->setPosition(b->position())`).
constexpr size_t kInertRing = 64;

/// A fresh inert object: not in a scene; writes do nothing that anyone sees, reads give
/// defaults. Valid for the next kInertRing calls on this thread.
SceneObject& inertObject();

/// A fresh inert part of kind T (default-constructed, not attached). Valid for the next
/// kInertRing calls for T on this thread.
template <class T>
T& inertPart() {
  thread_local std::unique_ptr<T> ring[kInertRing];
  thread_local size_t next = 0;
  auto& slot = ring[next++ % kInertRing];
  slot = std::make_unique<T>();
  return *slot;
}

template <class T>
T& SceneObject::part() const {
  if (T* t = tryPart<T>()) return *t;
  if (!inert()) reportContentFault("missing part on '" + path() + "'");
  return inertPart<T>();
}

}  // namespace terminus
