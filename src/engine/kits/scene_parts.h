#pragma once
// The parts of one kind in a scene, in scene order (depth first, children in order, then
// by position on the object). Kits collect theirs once when a scene starts: the game never
// creates parts at run time.
#include <vector>

#include "platform/scene.h"

namespace terminus {

template <class T>
std::vector<T*> scenePartsOf(const Scene& scene) {
  std::vector<T*> out;
  for (SceneObject* o : scene.objectsInOrder())
    for (auto& p : o->parts())
      if (auto* t = partAs<T>(p.get())) out.push_back(t);
  return out;
}

}  // namespace terminus
