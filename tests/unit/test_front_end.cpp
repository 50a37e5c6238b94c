// What the game adds around its flows: switching flows by request (the title screen's
// buttons, the attract demo), and the guidance kit's choice of where to point and what to
// say at a stop.
#include <gtest/gtest.h>

#include "engine/flow_scenes.h"
#include "engine/kits/guidance_kit.h"
#include "engine/scene_loader.h"
#include "engine_test_support.h"
#include "game/register_game.h"
#include "platform/guide_marker.h"
#include "platform/rigid_body.h"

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

}  // namespace
}  // namespace terminus::test
