/*
 * Makes the held body dynamic before showing it, once something tagged "Player" enters the
 * trigger.
 */
#include "play/drop.h"

#include "platform/rigid_body.h"

namespace terminus {

void drop::onVolumeEnter(Collider& other) {
  if (!other.object().compareTag("Player")) return;
  debugLog().write("Collision");
  rocktro->part<RigidBody>().setKinematic(false);
  rocktro->setActive(true);
}

}  // namespace terminus
