// Cameras: which one renders, the chase rig behind a moving target, the completion orbit.
#include "engine/kits/camera_kit.h"
#include "platform/camera.h"
#include "platform/chase_camera.h"
#include "platform/path_mover.h"
#include "platform/scene_script.h"
#include "platform/waypoint_path.h"
#include "test_kits_fixture.h"

using namespace terminus;
using namespace terminus::test;

namespace {

TEST(CameraKit, TheActiveEnabledCameraWithTheHighestPriorityRenders) {
  enum Change { None, HideB, DisableBAndC, HideAll };
  struct Case {
    Change change;
    const char* renders;  // null: none at all
  };
  const Case cases[] = {{None, "B"}, {HideB, "C"}, {DisableBAndC, "A"}, {HideAll, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    KitFixture f;
    Camera& a = f.add<Camera>(f.object("A"));
    Camera& b = f.add<Camera>(f.object("B"));
    Camera& cc = f.add<Camera>(f.object("C"));  // ties with B, later in scene order
    b.priority = cc.priority = 5;
    f.start();
    if (c.change == HideB || c.change == HideAll) b.object().setActive(false);
    if (c.change == DisableBAndC) b.setEnabled(false), cc.setEnabled(false);
    if (c.change == HideAll) a.object().setActive(false), cc.object().setActive(false);
    Camera* chosen = f.host.kit<CameraKit>()->activeCamera();
    EXPECT_EQ(chosen ? chosen->object().name() : "none", c.renders ? c.renders : "none");
    EXPECT_EQ(CameraKit::activeCameraIn(*f.host.engine().scene()), chosen);
    for (Camera* cam : {&a, &b, &cc})
      EXPECT_EQ(std::get<bool>(f.host.registry().find("Camera")->property("rendering")->get(*cam)), cam == chosen);
  }
}

TEST(ChaseCamera, TheRigSettlesBehindAndAboveAMovingTargetAndStandsStillWhenFrozen) {
  KitFixture f;
  SceneObject& route = f.object("Route");
  f.object("a", {0, 2, 0}, &route);
  f.object("b", {1000, 2, 0}, &route);
  SceneObject& car = f.object("Car", {0, 2, 0});
  PathMover& drive = f.add<PathMover>(car);
  drive.path = &f.add<WaypointPath>(route);
  drive.speed = 10;
  SceneObject& rig = f.object("Rig", {-30, 0, 40});  // far off and facing the wrong way
  f.object("Camera", {}, &rig);
  ChaseCamera& chase = f.add<ChaseCamera>(rig);
  chase.setTarget(car);
  chase.setDistance(8.5f);
  chase.setHeight(5.5f);
  chase.maxPitch = 40;  // the look down is steeper than the default allows
  f.start();
  drive.start();
  f.seconds(5);
  expectNear(car.position(), {50, 2, 0});
  expectNear(rig.position(), {50 - 8.5f, 2 + 5.5f, 0}, 0.01f);
  EXPECT_NEAR(headingOf(rig), 90, 0.1);
  Vec3 toLookAt = normalize(car.position() + Vec3{0, chase.lookHeight, 0} - rig.position());
  EXPECT_GT(dot(rig.forward(), toLookAt), 0.9999f);

  f.host.engine().clock().setTimeScale(0);
  Vec3 before = rig.position();
  car.setPosition({0, 2, 60});
  f.frames(30);
  expectNear(rig.position(), before);
}

// A level switches on one of several buses: a rig without a target follows the active one
// with its tag, and finds the next when that one is hidden.
TEST(ChaseCamera, WithoutATargetTheRigFollowsTheActiveObjectWithItsTag) {
  KitFixture f;
  SceneObject& first = f.object("First", {0, 2, 0});
  SceneObject& second = f.object("Second", {100, 2, 0});
  SceneObject& other = f.object("Other", {-50, 2, 0});
  for (SceneObject* bus : {&first, &second}) bus->setTag("Player");
  first.setActive(false);
  SceneObject& rig = f.object("Rig");
  ChaseCamera& chase = f.add<ChaseCamera>(rig);
  chase.targetTag = "Player";
  chase.maxPitch = 30;  // where the rig stands is then height and distance alone
  f.start();
  f.seconds(3);
  expectNear(rig.position(), {100, 2 + chase.height, -chase.distance}, 0.05f);

  second.setActive(false);
  first.setActive(true);
  f.seconds(3);
  expectNear(rig.position(), {0, 2 + chase.height, -chase.distance}, 0.05f);

  chase.target = other;  // a target of its own wins over the tag
  f.seconds(3);
  expectNear(rig.position(), {-50, 2 + chase.height, -chase.distance}, 0.05f);
}

/// The bus's completion orbit: its camera circles a point at 30 degrees per second of game time.
class Orbiter : public SceneScript {
 public:
  ObjectRef camera;
  Vec3 centre;
  void onFrame() override { camera->orbit(centre, Vec3::up(), 30 * float(time().deltaTime())); }
};

TEST(Orbit, ThirtyDegreesPerSecondAboutUpMovesAndTurnsAndStandsStillAtTimeScaleZero) {
  KitFixture f;
  f.host.registry().add<Orbiter>("Orbiter");
  SceneObject& bus = f.object("Bus", {5, 0, 5});
  SceneObject& cam = f.object("MainCamera", {15, 3, 5});
  cam.setEulerAngles({10, -90, 0});  // looking down a little, at the bus
  Orbiter& orbit = f.add<Orbiter>(bus);
  orbit.camera = cam;
  orbit.centre = bus.position();
  f.start();
  f.seconds(1);
  // (10, 0, 0) from the bus turned by +30 degrees about up.
  expectNear(cam.position(), {5 + 10 * std::cos(30 * kDegToRad), 3, 5 - 10 * std::sin(30 * kDegToRad)});
  EXPECT_LT(angleBetween(cam.rotation(), Quat::fromEuler({10, -60, 0})), 0.05f);
  f.seconds(11);
  expectNear(cam.position(), {15, 3, 5}, 0.01f);  // a whole turn in 12 s

  f.host.engine().clock().setTimeScale(0);
  Vec3 frozenAt = cam.position();
  f.seconds(2);
  expectNear(cam.position(), frozenAt, 0);
}

}  // namespace
