#pragma once
// RigidBody: makes its object (and the colliders on it and on its descendants that carry
// no body of their own) a simulated body. Dynamic bodies move under gravity, contacts and
// velocity, and write their pose back to the object after every physics step; kinematic
// bodies follow their object (moved by code or a mover) and push dynamic ones.
//
//   - Writing the object's pose teleports a dynamic body at once, with zero velocity.
//     Moving a parent does not move a dynamic body (the simulation owns its world pose);
//     a kinematic body follows its parent like any write.
//   - setKinematic(true) holds the body: it stops where it is with zero velocity.
//     setKinematic(false) releases it: it falls or drives on from where it stands, at rest.
//     A switch never makes a trigger volume report an exit or an enter.
//   - A hidden object's body leaves the world; shown again it starts at rest where its
//     object is. The enabled flag of a RigidBody does not stop it (hold it instead).
//   - Non-finite poses and velocities are a content fault: reported once, and the body
//     stays where it was.
#include "platform/math.h"
#include "platform/part.h"
#include "platform/physics_link.h"

namespace terminus {

class RigidBody : public Part {
 public:
  // -- scene fields --------------------------------------------------------------------
  float mass = 1;               ///< kg, above 0; used while dynamic
  bool kinematic = false;       ///< held from the start; at run time call setKinematic()
  float linearDamping = 0;      ///< 0..1: fraction of linear velocity lost per second
  float angularDamping = 0.05f; ///< 0..1: fraction of angular velocity lost per second

  // -- run time ------------------------------------------------------------------------
  bool isKinematic() const { return kinematic; }
  /// Hold (true) or release (false); see above. Takes effect at once.
  void setKinematic(bool on);
  /// World velocity in m/s. A kinematic body reports how fast its object moved over the
  /// last physics step; a held body, zero.
  Vec3 velocity() const;
  /// World velocity in m/s; ignored while kinematic (the object's motion decides).
  void setVelocity(Vec3 metresPerSecond);
  /// World angular velocity in radians per second.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 radiansPerSecond);
  /// Length of velocity(), m/s.
  float speed() const { return length(velocity()); }

  PhysicsBinding physics;  ///< engine only

 protected:
  void onPoseWritten() override;
  void onActivityChanged() override;

 private:
  Vec3 velocity_{};  // while no simulation is bound
  Vec3 angularVelocity_{};
};

}  // namespace terminus
