#pragma once
// Camtwo: eases the camera that carries it between fixed viewpoints. The forward and back
// buttons step the view index `a` (shared, so it outlives the scene) through views 0, 1 and
// 2; the "5" key of the main row pulls the camera one step towards view 4. Every frame the
// camera closes the same fraction (frame time x transitionSpeed, at most all) of the gap to
// its view, position and each Euler angle on its own, angles the shorter way round.
#include "platform/scene_script.h"
#include "state/camtwo_state.h"

namespace terminus {

class Camtwo : public SceneScript, public CamtwoState {
 public:
  /// The viewpoints: 0, 1 and 2 are cycled by the buttons, 4 is the "5" key's, 3 is unused.
  Array<ObjectRef> views;
  float transitionSpeed = 0;  ///< per second: the fraction of the gap closed is this x frame time
  ObjectRef prevbtn;          ///< the back button, on while there is a view to go back to

  /// Chooses the view to head for.
  void onFrame() override;
  /// Moves one step towards it.
  void onAfterFrame() override;

  void Next();
  void Previo();

  /// The view the camera heads for in this frame; none until one is chosen in this scene.
  const ObjectRef& heading() const { return currentView; }

 private:
  ObjectRef currentView;
};

}  // namespace terminus
