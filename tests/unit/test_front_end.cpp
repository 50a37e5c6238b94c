// What the game adds around its flows: switching flows by request (the title screen's
// buttons, the attract demo), and the guidance kit's choice of where to point and what to
// say at a stop: the arrow on the side of the screen where the camera draws the beacon, and
// along the level's route where it has one.
#include <gtest/gtest.h>

#include <cmath>

#include "backends/sdl/view_math.h"
#include "engine/flow_scenes.h"
#include "engine/kits/camera_kit.h"
#include "engine/kits/guidance_kit.h"
#include "engine/scene_loader.h"
#include "engine_test_support.h"
#include "game/register_game.h"
#include "platform/autopilot_route.h"
#include "platform/camera.h"
#include "platform/chase_camera.h"
#include "platform/guide_marker.h"
#include "platform/rigid_body.h"
#include "platform/waypoint_path.h"

namespace terminus::test {
namespace {

// Checks two things the game builds around its flows, using a real engine and the fixture content.
// The flow test installs a FlowScenes as the engine's scene source and sends load requests through
// loadNow, comparing the running flow and the scene after successes and refusals. The Guidance
// tests place markers and a tagged player body in a scene, start it, then change objects and step
// frames before they read the kit. Changes to the scene reach the kit's answers through a frame,
// so a check made right after a change would read the old state.
const std::filesystem::path kBusFlow = std::filesystem::path(TERMINUS_TEST_FIXTURES) / "bus_flow";

TEST(Flows, AFlowRequestLoadsAnotherBuildsSceneAndMakesItTheRunningFlow) {
  Host host{HostOptions{.registerGame = registerGame}};
  host.log().setQuiet(true);
  Engine& engine = host.engine();
  ASSERT_FALSE(engine.assets().loadManifest(kBusFlow / "assets.json"));
  SceneLoader loader(engine, kBusFlow);
  FlowScenes flows(loader, "bus");
  // The source has to be in place before the first loadNow, since it is what turns a flow name or
  // an index into a scene.
  engine.setSceneSource(flows.source());
  auto flow = [](std::string name, int index = 0) {
    return LoadRequest{.kind = LoadRequest::Kind::Flow, .index = index, .name = std::move(name)};
  };

  // loadNow returns an optional error, so ASSERT_FALSE here means that the load succeeded.
  ASSERT_FALSE(engine.loadNow(flow("bus")));
  EXPECT_EQ(engine.scene()->name(), "BusMenu");
  ASSERT_FALSE(engine.loadNow(flow("jeep")));
  EXPECT_EQ(engine.scene()->name(), "Empty");
  EXPECT_EQ(flows.flow(), "jeep");
  // Index loads now resolve in the jeep build: it has no scene 1.
  EXPECT_TRUE(engine.loadNow(LoadRequest{.kind = LoadRequest::Kind::Index, .index = 1}));

  struct Refused {
    LoadRequest request;
    const char* said;
  };
  // The first name is well formed, but its error names title.json; the next two fail on the name
  // itself, through a path and a capital letter. The last names a good flow with a bad index, so
  // the running flow may change only once the scene is found.
  const Refused refused[] = {
      {flow("title"), "title.json"},
      {flow("../builds/bus"), "is not a flow's name"},
      {flow("Bus"), "is not a flow's name"},
      {flow("bus", 7), "no scene at index 7"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.request.name);
    auto error = engine.loadNow(r.request);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(r.said), std::string::npos) << *error;
    EXPECT_EQ(flows.flow(), "jeep") << "a failed request changes nothing";
    EXPECT_EQ(engine.scene()->name(), "Empty");
  }
  // A good load after four refusals shows that they left the source usable, and that a flow
  // request can open a scene other than the first.
  ASSERT_FALSE(engine.loadNow(flow("bus", 1)));
  EXPECT_EQ(engine.scene()->name(), "BusLevel");
  EXPECT_EQ(flows.flow(), "bus");
}

struct Guidance : ::testing::Test, EngineFixture {
  GuidanceKit kit;
  SceneObject& player = object("Bus");
  RigidBody& body = add<RigidBody>(player);

  Guidance() {
    engine().addKit(kit);
    player.setTag("Player");
  }
  // The kit is a member and the engine belongs to the base, so the kit must be taken out here,
  // before members are destroyed, or the engine would keep a pointer to a dead kit.
  ~Guidance() override { engine().removeKit(kit); }

  // Arrival and departure texts are built from the object's name while the label is given apart,
  // so a test can tell which of the three the kit shows.
  GuideMarker& marker(const char* name, int order, Vec3 at, const char* label = "") {
    SceneObject& o = object(name);
    o.setPosition(at);
    GuideMarker& m = add<GuideMarker>(o);
    m.order = order;
    m.label = label;
    m.arrival = std::string("at ") + name;
    m.departure = std::string("leaving ") + name;
    return m;
  }
  std::string target() const { return kit.target() ? kit.target()->object().name() : "none"; }
};

TEST_F(Guidance, TheArrowPointsAtTheLowestOrderAndTheNearestAmongEquals) {
  marker("Later", 2, {0, 0, 10});
  marker("FarFirst", 1, {0, 0, 200});
  GuideMarker& nearFirst = marker("NearFirst", 1, {30, 0, 40}, "Harbour Street");
  // This marker is switched off as a component and the next one through its object. Both have
  // order 0 at 5 m and would win if either kind of hiding were overlooked.
  marker("Switched", 0, {0, 0, 5}).setEnabled(false);
  SceneObject& hidden = marker("Hidden", 0, {0, 0, 5}).object();
  hidden.setActive(false);
  SceneObject& decoy = object("Decoy");  // tagged, but no body: not a vehicle
  decoy.setTag("Player");
  start();
  frames(1);
  EXPECT_EQ(target(), "NearFirst");
  // The marker is 30 to the right and 40 ahead: the distance is the root of 900 + 1600, so 50, and
  // the bearing is atan(30/40), so 36.87 degrees.
  EXPECT_NEAR(kit.distance(), 50, 1e-3);
  EXPECT_NEAR(kit.bearing(), 36.87, 0.01) << "ahead and to the right";

  player.setRotation(Quat::fromEuler({0, 90, 0}));  // facing +x
  frames(1);
  // Bearings are relative to the player's heading: 36.87 - 90 = -53.13, now to the left.
  EXPECT_NEAR(kit.bearing(), -53.13, 0.01);
  nearFirst.object().setActive(false);  // passed
  frames(1);
  // Order counts before distance: FarFirst has order 1 at 200 m and beats Later, which has order 2
  // at only 10 m.
  EXPECT_EQ(target(), "FarFirst");
  hidden.setActive(true);
  frames(1);
  EXPECT_EQ(target(), "Hidden");
  player.setActive(false);
  frames(1);
  EXPECT_EQ(kit.player(), nullptr);
  EXPECT_EQ(kit.distance(), 0) << "no player, no distance";
}

TEST_F(Guidance, AHoldAtAStopShowsItsArrivalThenItsDepartureForThreeSeconds) {
  GuideMarker& stop = marker("Stop", 1, {0, 0, 8}, "Harbour Street");
  marker("Next", 2, {0, 0, 300}, "Terminus");
  start();
  frames(1);
  EXPECT_EQ(kit.banner(), GuidanceKit::Banner::None);

  // The bus enters the stop: its trigger hides and the bus is held in the same step.
  stop.object().setActive(false);
  // A kinematic body is what the kit reads as a hold; together with the marker just hidden it
  // makes a stop that is being served.
  body.setKinematic(true);
  frames(1);
  EXPECT_EQ(kit.banner(), GuidanceKit::Banner::Arrival);
  EXPECT_EQ(kit.bannerText(), "at Stop");
  EXPECT_EQ(kit.bannerLabel(), "Harbour Street");
  EXPECT_EQ(target(), "Next");
  // The scale stays at 0 to the end of the test, so the departure text and the passed window below
  // also have to run on unscaled time.
  engine().clock().setTimeScale(0);  // the game freezes: the texts keep unscaled time
  frames(600);
  EXPECT_EQ(kit.banner(), GuidanceKit::Banner::Arrival);
  body.setKinematic(false);
  frames(1);
  EXPECT_EQ(kit.banner(), GuidanceKit::Banner::Departure);
  EXPECT_EQ(kit.bannerText(), "leaving Stop");
  std::vector<GuideEvent> events = kit.takeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, GuideEvent::Kind::Served);
  EXPECT_EQ(events[0].label, "Harbour Street");
  // The hold covers the frame that showed the arrival and the 600 frozen ones, 601 in all; the
  // frame that sees the release is not counted.
  EXPECT_NEAR(events[0].heldSeconds, 601 * kFrame, 1e-9);
  frames(170);
  EXPECT_EQ(kit.banner(), GuidanceKit::Banner::Departure);
  frames(20);
  EXPECT_EQ(kit.banner(), GuidanceKit::Banner::None) << "3 s after the release";

  // A marker hidden with no hold after it was passed, said once its window is over.
  SceneObject& next = *engine().scene()->find("Next");
  next.setActive(false);
  frames(170);
  // Being empty also shows that the earlier takeEvents removed the Served event rather than
  // copying it.
  EXPECT_TRUE(kit.takeEvents().empty());
  frames(20);
  events = kit.takeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, GuideEvent::Kind::Passed);
  EXPECT_EQ(events[0].label, "Terminus");
}

// The arrow's side against the picture: the chase camera the levels use settles behind the
// player, and the beacon's point (4 m over the marker, as the HUD draws it) goes through the
// view and projection matrices the renderer draws the scene with. A target in front of the
// camera must be drawn on the side the arrow turns to; one behind it must still be on the
// side of the camera's vertical plane the arrow names.
TEST(GuidanceOnScreen, TheArrowTurnsToTheSideOfTheScreenWhereTheBeaconIsDrawn) {
  constexpr int kWidth = 1280, kHeight = 720;
  constexpr float kBeaconLift = 4;
  struct Case {
    const char* what;
    float pitch;  // the player's nose: negative is up a slope
    Vec3 offset;  // of the target in the player's heading frame: right, up, ahead (m)
  };
  const Case cases[] = {
      {"ahead", 0, {0, 0, 60}},
      {"ahead and left", 0, {-30, 0, 50}},
      {"ahead and right", 0, {30, 0, 50}},
      {"level, left", 0, {-40, 0, 2}},
      {"level, right", 0, {40, 0, 2}},
      {"behind, left", 0, {-15, 0, -40}},
      {"behind, right", 0, {15, 0, -40}},
      {"up a slope, right", -14, {20, 18, 70}},
      {"up a slope, left", -14, {-20, 18, 70}},
      {"down a slope, right", 12, {25, -15, 60}},
      {"down a slope, left", 12, {-25, -15, 60}},
      {"on a crest, below and left", 0, {-8, -20, 25}},
  };
  for (float heading : {0.0f, 90.0f, 205.0f, -60.0f})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", heading " + std::to_string(int(heading)));
      GuidanceKit guidance;  // outlive the engine, which calls them as it shuts down
      CameraKit cameras;
      EngineFixture f;
      f.engine().addKit(cameras);
      f.engine().addKit(guidance);
      SceneObject& player = f.object("Bus");
      f.add<RigidBody>(player);
      player.setTag("Player");
      const Vec3 at{35, 6, -20};
      player.setPosition(at);
      player.setRotation(Quat::fromEuler({c.pitch, heading, 0}));
      const Vec3 target = at + Quat::fromEuler({0, heading, 0}) * c.offset;
      SceneObject& stop = f.object("Stop");
      stop.setPosition(target);
      f.add<GuideMarker>(stop);
      SceneObject& rig = f.object("Rig");
      SceneObject& eye = f.object("Camera", &rig);
      Camera& camera = f.add<Camera>(eye);
      ChaseCamera& chase = f.add<ChaseCamera>(rig);
      chase.setTarget(player);
      chase.setDistance(10);
      chase.setHeight(4);
      f.start();
      f.frames(240);  // the rig settles behind the player
      ASSERT_EQ(cameras.activeCamera(), &camera);
      ASSERT_EQ(guidance.target(), &stop.part<GuideMarker>());

      const sdl::Mat4 viewProjection =
          sdl::perspective(camera.fieldOfView, float(kWidth) / kHeight, camera.nearClip, camera.farClip) *
          sdl::viewMatrix(eye.position(), eye.rotation());
      float clip[4];
      viewProjection.apply(target + Vec3{0, kBeaconLift, 0}, clip);
      const float bearing = guidance.bearing();
      if (c.offset.x == 0) {
        EXPECT_NEAR(bearing, 0, 0.5);
        EXPECT_NEAR(clip[0] / clip[3], 0, 0.01) << "drawn in the middle";
        continue;
      }
      EXPECT_GT(std::fabs(bearing), 1);
      EXPECT_EQ(bearing > 0, clip[0] > 0) << "the arrow's side is the beacon's side of the camera";
      if (clip[3] > camera.nearClip) {
        const float x = (clip[0] / clip[3] * 0.5f + 0.5f) * kWidth;
        EXPECT_EQ(bearing > 0, x > kWidth / 2) << "beacon drawn at x " << x << ", arrow at " << bearing;
      } else {
        EXPECT_GT(std::fabs(bearing), 90) << "behind the camera, so behind the player";
      }
    }
}

// A route that leaves ahead, jogs left round a block and then turns right to the terminus:
// the straight line to the terminus is to the right all along, the road is not.
struct GuidanceAlongARoute : Guidance {
  GuidanceAlongARoute() {
    SceneObject& route = object("Route");
    WaypointPath& path = add<WaypointPath>(route);
    path.points = {{0, 0, 0}, {0, 0, 60}, {-40, 0, 60}, {-40, 0, 120}, {30, 0, 120}, {60, 0, 120}};
    add<AutopilotRoute>(route);
  }
  void place(Vec3 at, float heading) {
    player.setPosition(at);
    player.setRotation(Quat::fromEuler({0, heading, 0}));
    frames(1);
  }
};

TEST_F(GuidanceAlongARoute, TheArrowPointsAlongTheRoadAndTheDistanceIsCountedAlongIt) {
  marker("Terminus", 1, {30, 0, 120});
  start();
  struct Case {
    const char* where;
    Vec3 at;
    float heading;
    float bearing, distance;
    bool alongRoute;
  };
  const float ahead = GuidanceKit::aimAhead(0);
  const Case cases[] = {
      {"at the start: up the road", {0, 0, 0}, 0, 0, 230, true},
      // The terminus is ahead and to the right; the road turns left first.
      {"before the left turn", {0, 0, 56}, 0, -std::atan2(ahead - 4, 4.0f) * kRadToDeg, 174, true},
      {"off the kerb, across the road", {3, 0, 30}, 0, -std::atan2(3.0f, ahead) * kRadToDeg, 203, true},
      {"round the block, facing back", {-40, 0, 80}, 180, 180, 110, true},
      {"before the right turn", {-40, 0, 118}, 0, std::atan2(ahead - 2, 2.0f) * kRadToDeg, 72, true},
      // Lost far from the road: the straight line.
      {"far from the route", {30, 0, -200}, 0, 0, 320, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    place(c.at, c.heading);
    EXPECT_NEAR(std::fabs(kit.bearing()), std::fabs(c.bearing), 0.5);
    if (std::fabs(c.bearing) > 1 && std::fabs(c.bearing) < 179) {
      EXPECT_EQ(kit.bearing() > 0, c.bearing > 0);
    }
    EXPECT_NEAR(kit.distance(), c.distance, 0.5);
    EXPECT_EQ(kit.alongRoute(), c.alongRoute);
  }

  // The level's route hidden (another level shows): the straight line.
  place({0, 0, 56}, 0);
  engine().scene()->find("Route")->setActive(false);
  frames(1);
  EXPECT_FALSE(kit.alongRoute());
  EXPECT_NEAR(kit.bearing(), std::atan2(30.0f, 64.0f) * kRadToDeg, 0.01);
}

TEST_F(GuidanceAlongARoute, ATargetOffTheRouteOrLeftBehindOnItIsPointedAtStraight) {
  marker("Behind", 1, {-40, 0, 90});
  GuideMarker& far = marker("Aside", 2, {-200, 0, 40});
  start();
  place({-40, 0, 110}, 0);  // 20 m past it, on the road
  EXPECT_FALSE(kit.alongRoute());
  EXPECT_NEAR(std::fabs(kit.bearing()), 180, 0.5);
  EXPECT_NEAR(kit.distance(), 20, 0.01);
  EXPECT_EQ(kit.aim(), (Vec3{-40, 0, 90}));

  engine().scene()->find("Behind")->setActive(false);
  place({0, 0, 0}, 0);
  ASSERT_EQ(kit.target(), &far);
  EXPECT_FALSE(kit.alongRoute()) << "160 m from the nearest road point";
  EXPECT_NEAR(kit.bearing(), -std::atan2(200.0f, 40.0f) * kRadToDeg, 0.01);
}

}  // namespace
}  // namespace terminus::test
