/*
 * Sorts a starting scene's parts into lists by how they are drawn, and gives the objects of the
 * world-space ones nodes in a table ordered parent first. That order lets worldPoses() make one
 * forward sweep, using a parent's pose already computed in the same sweep. The lists hold plain
 * pointers into the scene, so they are cleared when it ends and again before the next one is
 * collected.
 */
#include "backends/sdl/scene_draw_list.h"

#include "platform/box_collider.h"
#include "platform/renderer.h"
#include "platform/rigid_body.h"
#include "platform/road.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/static_geometry.h"
#include "platform/text_label.h"
#include "platform/ui_button.h"

namespace terminus::sdl {

namespace {

/// A collider below a body is part of that body's shape: it moves, so it is not ground.
bool underBody(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p->tryPart<RigidBody>()) return true;
  return false;
}

}  // namespace

// Works only between the assign and the clear of nodeByOrder_ in sceneStarted(). A grandchild
// asked for first on an empty table adds its root as 0, its parent as 1 and itself as 2; a later
// sibling finds the parent's slot filled and adds one node.
int32_t SceneDrawList::nodeOf(const SceneObject& o) {
  int32_t& slot = nodeByOrder_[o.order()];
  if (slot >= 0) return slot;
  // The parent first, so parents always come before their children in the table.
  int32_t parent = o.parent() ? nodeOf(*o.parent()) : -1;
  int32_t node = int32_t(nodeObjects_.size());
  nodeObjects_.push_back(&o);
  nodeParents_.push_back(parent);
  nodeByOrder_[o.order()] = node;
  return node;
}

void SceneDrawList::sceneStarted(Scene& scene) {
  sceneEnding(scene);
  ++sceneSerial_;
  nodeByOrder_.assign(scene.objectsInOrder().size(), -1);
  for (SceneObject* o : scene.objectsInOrder())
    for (auto& p : o->parts()) {
      Part* part = p.get();
      if (auto* r = dynamic_cast<Renderer*>(part)) renderers_.push_back({r, nodeOf(*o)});
      else if (auto* h = dynamic_cast<HeightField*>(part)) heightFields_.push_back({h, nodeOf(*o)});
      else if (auto* road = dynamic_cast<Road*>(part)) roads_.push_back({road, nodeOf(*o)});
      else if (auto* b = dynamic_cast<BoxCollider*>(part)) {
        if (b->layer == Layer::Ground && !underBody(*o) && !o->tryPart<Renderer>()) groundBoxes_.push_back({b, nodeOf(*o)});
      } else if (auto* s = dynamic_cast<Sprite*>(part); s && s->world) {
        worldSprites_.push_back({s, nodeOf(*o)});
      } else if (dynamic_cast<TextLabel*>(part) || dynamic_cast<UiButton*>(part) || dynamic_cast<Sprite*>(part)) {
        // A sprite without `world` fails the test above and lands here.
        uiParts_.push_back(part);
      }
    }
  nodeByOrder_.clear();
}

void SceneDrawList::sceneEnding(Scene&) {
  ghost_.reset();
  renderers_.clear();
  groundBoxes_.clear();
  heightFields_.clear();
  roads_.clear();
  worldSprites_.clear();
  uiParts_.clear();
  nodeObjects_.clear();
  nodeParents_.clear();
}

bool SceneDrawList::under(int32_t node, const SceneObject& of) const {
  for (; node >= 0; node = nodeParents_[size_t(node)])
    if (nodeObjects_[size_t(node)] == &of) return true;
  return false;
}

void SceneDrawList::worldPoses(std::vector<Pose>& out) const {
  out.resize(nodeObjects_.size());
  for (size_t i = 0; i < nodeObjects_.size(); ++i) {
    const SceneObject& o = *nodeObjects_[i];
    // An object under an inactive parent is inactive too, so a pose skipped here is not read by a
    // child further on.
    if (!o.activeInHierarchy()) continue;
    int32_t parent = nodeParents_[i];
    if (parent < 0) {
      out[i] = {o.localPosition(), o.localRotation()};
    } else {
      const Pose& p = out[size_t(parent)];
      out[i] = {p.position + p.rotation * o.localPosition(), (p.rotation * o.localRotation()).normalized()};
    }
  }
}

}  // namespace terminus::sdl
