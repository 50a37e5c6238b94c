#pragma once
// Collision groups and masks of the physics bridge: one group bit per collider layer
// (platform/collider.h), one for trigger volumes and one for queries (rays, casts).
//
// The fixed layer table:
//   - passengers collide with nothing and are seen only by trigger volumes;
//   - ground, vehicle, traffic and prop collide with each other (and themselves; ground
//     never meets ground, both sides being static);
//   - trigger volumes see every layer and never another volume;
//   - wheel rays hit only ground.
//
// Bullet lets two proxies meet when (a.group & b.mask) && (b.group & a.mask); rays test
// their own group and mask the same way against each object.
//
// Trigger volumes live in their own broadphase, never in the dynamics world, so nothing
// in the dynamics world (bodies, rays, casts) can ever hit one.
#include "platform/collider.h"

namespace terminus::physics {

constexpr int kGroupGround = 1 << int(Layer::Ground);
constexpr int kGroupVehicle = 1 << int(Layer::Vehicle);
constexpr int kGroupTraffic = 1 << int(Layer::Traffic);
constexpr int kGroupPassenger = 1 << int(Layer::Passenger);
constexpr int kGroupProp = 1 << int(Layer::Prop);
constexpr int kGroupTrigger = 1 << 5;
constexpr int kGroupQuery = 1 << 6;

constexpr int kAllLayers = kGroupGround | kGroupVehicle | kGroupTraffic | kGroupPassenger | kGroupProp;
/// Layers that take part in collisions at all.
constexpr int kSolidLayers = kAllLayers & ~kGroupPassenger;

/// Number of layers; a layer read from content outside 0..kLayerCount-1 is refused.
constexpr int kLayerCount = 5;

constexpr int groupOf(Layer layer) { return 1 << int(layer); }

/// Layers that a collider of `layer` collides with in the dynamics world.
constexpr int collidesWith(Layer layer) {
  if (layer == Layer::Passenger) return 0;
  return kSolidLayers;
}

/// Mask of a solid object of `layer` in the dynamics world: what it collides with, and
/// queries (passengers answer no query).
constexpr int solidMaskOf(Layer layer) {
  return layer == Layer::Passenger ? 0 : collidesWith(layer) | kGroupQuery;
}

/// Mask of a trigger volume's proxy: every layer (static, kinematic and dynamic alike).
constexpr int kTriggerMask = kAllLayers;
/// Mask of a collider's proxy in the trigger broadphase: seen by volumes only.
constexpr int kSeenByTriggersMask = kGroupTrigger;

/// Ray masks, used with group kGroupQuery.
constexpr int kWheelRayMask = kGroupGround;
constexpr int kSolidRayMask = kSolidLayers;

static_assert((kGroupTrigger & kTriggerMask) == 0, "volumes never see other volumes");
static_assert((collidesWith(Layer::Passenger) & kAllLayers) == 0, "passengers collide with nothing");

}  // namespace terminus::physics
