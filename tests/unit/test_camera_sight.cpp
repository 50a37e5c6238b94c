// The vehicle always in view: what the sight lines meet, the chase rig in front of walls
// and above hills, and a placed camera moved out of a house.
#include <cmath>

#include "engine/kits/camera_kit.h"
#include "engine/physics/sight_lines.h"
#include "platform/box_collider.h"
#include "platform/camera.h"
#include "platform/chase_camera.h"
#include "platform/renderer.h"
#include "platform/rigid_body.h"
#include "platform/static_geometry.h"
#include "test_kits_fixture.h"

using namespace terminus;
using namespace terminus::test;

namespace {

const SightLines& sightOf(KitFixture& f) { return f.host.kit<CameraKit>()->sightLines(); }

/// The vehicle as a player sees it: nothing static on the line from the camera to its
/// middle, and that middle inside the camera's view.
void expectInView(KitFixture& f, const SceneObject& camera, const SceneObject& vehicle, float fieldOfView = 60) {
  SightHit hit = sightOf(f).cast(camera.position(), vehicle.position(), 0, &vehicle);
  EXPECT_FALSE(hit.hit()) << "the line to the vehicle meets " << hit.describe();
  Vec3 to = normalize(vehicle.position() - camera.position());
  EXPECT_GT(dot(camera.forward(), to), std::cos(fieldOfView / 2 * kDegToRad)) << "the vehicle is outside the view";
}

SceneObject& wall(KitFixture& f, const char* name, Vec3 at, Vec3 size, bool collider, bool drawn) {
  SceneObject& o = f.object(name, at);
  if (collider) f.add<BoxCollider>(o).size = size;
  if (drawn) f.add<Renderer>(o).size = size;
  return o;
}

TEST(SightLines, StaticCollidersAndDrawnSceneryAreMetButNotWhatMovesOrHidesNothing) {
  KitFixture f;
  wall(f, "Wall", {0, 2, 10}, {10, 4, 0.5f}, true, false);        // a collider alone
  wall(f, "House", {20, 2, 10}, {6, 4, 6}, false, true);          // drawn, no collider yet
  wall(f, "Hidden", {40, 2, 10}, {6, 4, 6}, true, true).setActive(false);
  wall(f, "Bolt", {60, 2, 10}, {0.1f, 0.1f, 0.1f}, false, true);  // too small to hide anything
  SceneObject& car = wall(f, "Car", {80, 2, 10}, {2, 2, 4}, true, true);
  f.add<RigidBody>(car);                                          // bodies are not scenery
  SceneObject& self = wall(f, "Shed", {100, 2, 10}, {4, 4, 4}, false, true);
  f.start();
  f.frames(1);

  struct Case {
    const char* what;
    Vec3 from, to;
    float radius;
    const SceneObject* ignore;
    const char* meets;  // null: nothing
    float fraction;
  };
  const Case cases[] = {
      {"a collider on the line", {0, 2, 0}, {0, 2, 20}, 0, nullptr, "Wall", 9.75f / 20},
      {"a ball touches it sooner", {0, 2, 0}, {0, 2, 20}, 0.5f, nullptr, "Wall", 9.25f / 20},
      {"a drawn house without a collider", {20, 2, 0}, {20, 2, 20}, 0, nullptr, "House", 7.0f / 20},
      {"a line passing beside it", {24, 2, 0}, {24, 2, 20}, 0, nullptr, nullptr, 1},
      {"a ball grazing it", {23.3f, 2, 0}, {23.3f, 2, 20}, 0.4f, nullptr, "House", 6.6f / 20},
      {"from inside the house out", {20, 2, 10}, {20, 2, 30}, 0, nullptr, nullptr, 1},
      {"a hidden wall", {40, 2, 0}, {40, 2, 20}, 0.4f, nullptr, nullptr, 1},
      {"a bolt", {60, 2, 0}, {60, 2, 20}, 0, nullptr, nullptr, 1},
      {"a car", {80, 2, 0}, {80, 2, 20}, 0.4f, nullptr, nullptr, 1},
      {"what is ignored", {100, 2, 0}, {100, 2, 20}, 0.4f, &self, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SightHit hit = sightOf(f).cast(c.from, c.to, c.radius, c.ignore);
    EXPECT_EQ(hit.object ? hit.object->name() : "nothing", c.meets ? c.meets : "nothing");
    EXPECT_NEAR(hit.fraction, c.fraction, 1e-3);
  }

  // A script moves the house: within a frame or two it is met where it now stands.
  SceneObject& house = *f.host.engine().scene()->find("House");
  house.setPosition({20, 2, 50});
  f.frames(2);
  EXPECT_FALSE(sightOf(f).cast({20, 2, 0}, {20, 2, 20}, 0, nullptr).hit()) << "not where it stood";
  EXPECT_EQ(sightOf(f).cast({20, 2, 40}, {20, 2, 60}, 0, nullptr).object, &house);
}

// A street with the wall behind the bus: as a collider, as a drawn house with no collider
// yet, or as a gate's beam overhead.
TEST(ChaseCamera, SceneryBehindTheVehicleMovesTheRigInFrontOfItAndItEasesBackOut) {
  struct Case {
    const char* what;
    Vec3 at, size;
    bool collider, drawn;
  };
  const Case cases[] = {
      {"a wall", {0, 3, -5}, {12, 6, 0.5f}, true, false},
      {"a house drawn without a collider", {0, 3, -6}, {12, 6, 3}, false, true},
      {"a gate's beam", {0, 4.2f, -6}, {12, 0.6f, 0.6f}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitFixture f;
    SceneObject& bus = f.object("Bus", {0, 1.5f, 0});
    SceneObject& rig = f.object("Rig", {0, 1.5f, 0});
    SceneObject& view = f.object("Camera", {}, &rig);
    f.add<Camera>(view);
    ChaseCamera& chase = f.add<ChaseCamera>(rig);
    chase.setTarget(bus);
    SceneObject& blocker = wall(f, "Blocker", c.at, c.size, c.collider, c.drawn);
    f.start();
    f.seconds(2);
    const float wallFace = c.at.z + c.size.z / 2;
    EXPECT_GT(rig.position().z, wallFace) << "the rig stands on the bus's side of it";
    expectInView(f, view, bus);

    blocker.setActive(false);
    f.frames(1);
    EXPECT_GT(rig.position().z, -chase.distance + 1) << "it eases out, it does not jump";
    f.seconds(4);
    // Back at its place: as high as its pitch allows, below its height.
    const float y = 1.5f + chase.lookHeight + chase.distance * std::tan(chase.maxPitch * kDegToRad);
    ASSERT_LT(y, 1.5f + chase.height);
    expectNear(rig.position(), {0, y, -chase.distance}, 0.05f);
  }
}

TEST(ChaseCamera, OnAHillsideTheRigStaysAboveTheGroundAndLooksDownNoMoreThanItsPitch) {
  KitFixture f;
  // The hill rises behind the car (towards -z), 0.9 m per metre: at the rig's place, 7.2 m.
  SceneObject& hill = f.object("Hill");
  HeightField& field = f.add<HeightField>(hill);
  field.columns = field.rows = 21;
  field.cellSize = 2;
  for (int r = 0; r < 21; ++r)
    for (int col = 0; col < 21; ++col) field.heights.push_back(std::max(0.0f, -(float(r) - 10) * 2 * 0.9f));
  SceneObject& car = f.object("Car", {0, 1, 0});
  SceneObject& rig = f.object("Rig", {0, 1, 0});
  f.add<Camera>(f.object("Camera", {}, &rig));
  ChaseCamera& chase = f.add<ChaseCamera>(rig);
  chase.setTarget(car);
  f.start();
  f.seconds(3);
  Vec3 at = rig.position();
  EXPECT_GE(at.y, field.heightAt(at.x, at.z) + ChaseCamera::kGroundClearance - 0.01f) << "above the hill";
  expectInView(f, rig, car);

  // On the flat, a rig set high and close looks down no more than maxPitch, at the car.
  hill.setActive(false);
  chase.setHeight(12);
  chase.setDistance(6);
  f.seconds(4);
  float pitch = std::asin(-rig.forward().y) * kRadToDeg;
  EXPECT_NEAR(pitch, chase.maxPitch, 0.2f);
  expectInView(f, rig, car);
}

/// Whether the line along the top tenth of a 60 degree view (24.8 degrees over its middle)
/// meets anything static within `metres`.
bool topOfViewMeets(KitFixture& f, const SceneObject& camera, float metres, const SceneObject& vehicle) {
  Vec3 top = normalize(camera.forward() + camera.up() * std::tan(24.8f * kDegToRad));
  return sightOf(f).cast(camera.position(), camera.position() + top * metres, 0, &vehicle).hit();
}

// What a player sees at the top of the view: the sky, or the hill far off, over a hill rising
// ahead (the rig tilts up), and no finish banner just in front of the lens (the rig moves in
// past it).
TEST(ChaseCamera, TheTopOfTheViewShowsTheSkyOverAHillAheadAndPastABannerOverhead) {
  {
    SCOPED_TRACE("a hill rising ahead, 0.35 m per metre");
    KitFixture f;
    HeightField& field = f.add<HeightField>(f.object("Hill"));
    field.columns = field.rows = 41;
    field.cellSize = 10;
    for (int r = 0; r < 41; ++r)
      for (int col = 0; col < 41; ++col) field.heights.push_back(std::max(0.0f, ((float(r) - 20) * 10 - 10) * 0.35f));
    SceneObject& car = f.object("Car", {0, 1, 0});
    SceneObject& rig = f.object("Rig", {0, 1, 0});
    f.add<ChaseCamera>(rig).setTarget(car);
    f.start();
    f.seconds(4);
    EXPECT_FALSE(topOfViewMeets(f, rig, ChaseCamera::kHorizonReach, car)) << "sky or distance at the top of the view";
    expectInView(f, rig, car);
  }
  {
    SCOPED_TRACE("a finish banner over the line, 4 m behind the car");
    KitFixture f;
    SceneObject& car = f.object("Car", {0, 1, 0});
    SceneObject& rig = f.object("Rig", {0, 1, 0});
    f.add<ChaseCamera>(rig).setTarget(car);
    wall(f, "Banner", {0, 5.6f, -4}, {12, 1.8f, 0.3f}, false, true);
    f.start();
    f.seconds(2);
    EXPECT_FALSE(topOfViewMeets(f, rig, ChaseCamera::kNearView, car)) << "nothing just in front of the lens";
    expectInView(f, rig, car);
  }
}

// The bus's stop camera stands where the route says, beside the bus; in the city that may be
// inside a house. It is moved out towards the bus, looking where it was set to, and goes back
// to its place when the house is gone.
TEST(PlacedCamera, AViewInsideAHouseIsMovedOutTowardsTheVehicleAndBackWhenItGoes) {
  KitFixture f;
  SceneObject& bus = f.object("Bus", {0, 1.5f, 0});
  SceneObject& rig = f.object("Rig", {0, 1.5f, 0});
  f.add<Camera>(f.object("Camera", {}, &rig));
  ChaseCamera& chase = f.add<ChaseCamera>(rig);
  chase.setTarget(bus);
  SceneObject& stop = f.object("StopCamera", {}, &rig);
  Camera& lens = f.add<Camera>(stop);
  lens.priority = 1;
  SceneObject& house = wall(f, "House", {12, 3, 0}, {8, 6, 8}, false, true);
  f.start();
  f.seconds(3);  // the rig, and the stop camera below it, settle behind the bus
  const Vec3 place{12, 2.5f, 2};  // inside the house, as a script sets it
  const Quat set = Quat::lookRotation(bus.position() - place);
  stop.setPose(place, set);
  f.frames(2);
  EXPECT_LT(stop.position().x, 12 - 4) << "out of the house, on the bus's side";
  EXPECT_LT(angleBetween(stop.rotation(), set), 0.01f) << "it keeps where it looks";
  expectInView(f, stop, bus, 50);

  house.setActive(false);
  f.seconds(3);
  expectNear(stop.position(), place, 0.05f);
}

}  // namespace
