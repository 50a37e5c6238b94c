#include "backends/sdl/scene_draw_list.h"

#include "platform/box_collider.h"
#include "platform/renderer.h"
#include "platform/rigid_body.h"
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

void SceneDrawList::sceneStarted(Scene& scene) {
  ++sceneSerial_;
  renderers_.clear();
  groundBoxes_.clear();
  heightFields_.clear();
  uiParts_.clear();
  for (SceneObject* o : scene.objectsInOrder())
    for (auto& p : o->parts()) {
      Part* part = p.get();
      if (auto* r = dynamic_cast<Renderer*>(part)) renderers_.push_back(r);
      else if (auto* h = dynamic_cast<HeightField*>(part)) heightFields_.push_back(h);
      else if (auto* b = dynamic_cast<BoxCollider*>(part)) {
        if (b->layer == Layer::Ground && !underBody(*o) && !o->tryPart<Renderer>()) groundBoxes_.push_back(b);
      } else if (dynamic_cast<TextLabel*>(part) || dynamic_cast<UiButton*>(part) || dynamic_cast<Sprite*>(part)) {
        uiParts_.push_back(part);
      }
    }
}

void SceneDrawList::sceneEnding(Scene&) {
  renderers_.clear();
  groundBoxes_.clear();
  heightFields_.clear();
  uiParts_.clear();
}

}  // namespace terminus::sdl
