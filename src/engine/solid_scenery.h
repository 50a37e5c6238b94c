#pragma once
// The solid-scenery rule of the content check: whatever a scene draws solid at the height
// of a vehicle, over ground a vehicle can stand on, carries a collider round it, so a bus
// or a jeep stops against the wall, post or trunk a player sees instead of driving
// through it.
//
// A Renderer is held to it when it is drawn in a material that is not `passable` (foliage,
// water, clouds, coins and traffic cones are: vehicles go through them), is not a plane, is not
// carried by a RigidBody, a PathMover or a passenger (they move, and have their own
// colliders), is taller than 0.25 m (lower things, a kerb or a step, are driven over), and
// its box reaches at least 5 cm into the band from 0.35 m to 3 m over the ground under its
// middle (the highest ground box or height field there; nothing under it: out of reach). It is covered when the middle of its part in that band lies inside a solid
// collider (any BoxCollider but a trigger or a passenger's, ground boxes included),
// within 15 cm.
#include "platform/content_rules.h"

namespace terminus {

class Scene;

/// One finding per uncovered renderer, on the renderer's object.
void checkSolidScenery(const Scene& scene, RuleReport& out);

/// The parked cars' rule: an object tagged "Parked" (a car standing at the kerb, solid)
/// keeps its colliders off every bus route and stop. A finding, on the car, for each
/// AutopilotRoute whose line passes within a bus's half width (1.3 m) of one of its boxes,
/// and for each stop (an object with a GuideMarker) whose TriggerVolume or painted `Bay`
/// it overlaps: a bus would meet it where it is told to drive or halt.
void checkParkedCars(const Scene& scene, RuleReport& out);

}  // namespace terminus
