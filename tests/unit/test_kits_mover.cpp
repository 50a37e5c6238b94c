// Paths and movers: what the route and the traffic rely on, frame by frame.
#include <functional>
#include <vector>

#include "platform/path_mover.h"
#include "platform/rigid_body.h"
#include "platform/scene_script.h"
#include "platform/waypoint_path.h"
#include "test_kits_fixture.h"

using namespace terminus;
using namespace terminus::test;

namespace {

/// A path whose waypoints are children at these local positions.
WaypointPath& childPath(KitFixture& f, const std::string& name, const std::vector<Vec3>& local,
                        SceneObject* parent = nullptr) {
  // The path object sits at its parent's origin without rotation, so the local points are also in
  // the parent's space, or in world space when no parent is given.
  SceneObject& p = f.object(name, {}, parent);
  // Creation order is path order: the waypoint index the tests expect is the child's position in
  // this list.
  for (size_t i = 0; i < local.size(); ++i) f.object("wp" + std::to_string(i), local[i], &p);
  return f.add<WaypointPath>(p);
}

// A walker and a straight 20 m path by default, crossed in 4 s at 5 m/s. The references are bound
// in declaration order, so walker must stay ahead of mover, which is built from it. The base is
// constructed first, which is what makes object() and add() usable in the initialiser list. Tests
// change settings through these references both before and after start() hands the scene to the
// engine.
struct MoverScene : KitFixture {
  SceneObject& walker;
  PathMover& mover;
  WaypointPath& path;

  explicit MoverScene(std::vector<Vec3> waypoints = {{0, 0, 0}, {20, 0, 0}}, Vec3 from = {})
      : walker(object("Walker", from)), mover(add<PathMover>(walker)), path(childPath(*this, "Path", waypoints)) {
    // Set before the scene starts, but the mover still stands idle until a test calls
    // mover.start().
    mover.speed = 5;
    mover.path = &path;
  }
};

/// Starts a mover from a script's onBegin, as the route does, so faults name the script.
class Starter : public SceneScript {
 public:
  PartRef<PathMover> mover;
  void onBegin() override { mover->start(); }
};

// Reads a part's value by name through the registry instead of through its C++ members. Both
// lookups are dereferenced directly, so the kind and the property must be registered under exactly
// these names.
PropertyValue property(KitFixture& f, const Part& p, const char* kind, const char* name) {
  return f.host.registry().find(kind)->property(name)->get(p);
}

TEST(WaypointPath, ChildrenAndLocalPointsGiveTheSameWorldPathAndFollowTheirObject) {
  const std::vector<Vec3> local{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
  // The closing leg from (10, 0, 10) back to the origin is about 14.14 m, so a closed lap is about
  // 34.14 m against 20 m for the open path.
  const float diagonal = std::sqrt(200.0f);
  // An open path clamps: -3 m gives the start and 25 m gives the end of the 20 m route. At 15 m
  // the point is 5 m into the second leg, local (5, 0, 10); the quarter turn takes local +X to
  // world -Z, so it lands on (110, 0, -5).
  struct Case {
    float metres;
    bool closed;
    Vec3 want;
  };
  // The route stands at x = 100 turned 90 degrees: local +Z runs along world +X.
  const Case cases[] = {
      {0, false, {100, 0, 0}},       {5, false, {105, 0, 0}},    {15, false, {110, 0, -5}},
      {25, false, {110, 0, -10}},    {-3, false, {100, 0, 0}},   {20 + diagonal / 2, true, {105, 0, -5}},
      {2 * (20 + diagonal) + 5, true, {105, 0, 0}},  // whole laps wrap round
  };
  for (bool fromPoints : {false, true}) {
    SCOPED_TRACE(fromPoints ? "points" : "children");
    KitFixture f;
    SceneObject& route = f.object("Route", {100, 0, 0});
    route.setEulerAngles({0, 90, 0});
    WaypointPath* path;
    // Both variants must share one transform: the points sit on the route itself, while the child
    // path hangs from the route with no offset of its own.
    if (fromPoints) {
      path = &f.add<WaypointPath>(route);
      for (Vec3 p : local) path->points.push_back(p);
    } else {
      path = &childPath(f, "Path", local, &route);
    }
    f.start();
    EXPECT_EQ(path->count(), 3);
    EXPECT_NEAR(path->length(), 20, 1e-4);
    EXPECT_NEAR(path->length(true), 20 + diagonal, 1e-4);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.metres);
      expectNear(path->pointAt(c.metres, c.closed), c.want);
    }
    // Moved after the scene has started and the path has been read, so world positions kept from
    // the earlier reads would show up here as a wrong waypoint.
    route.setPose({0, 0, 0}, Quat{});
    expectNear(path->waypoint(1), {0, 0, 10});
  }
}

// A path turns its points to world with the pose worldPose gives in one walk up the
// parents: it must be exactly what position() and rotation() give, deep or shallow.
TEST(WaypointPath, WorldPoseIsPositionAndRotationExactly) {
  // Three nested objects with uneven offsets and turns, some about more than one axis, make
  // rounding differences likely to show. The comparisons are exact on purpose: with a tolerance,
  // two ways of composing the parents that differ in the last bits would still pass.
  KitFixture f;
  SceneObject& a = f.object("A", {100, 2, -40});
  a.setLocalEulerAngles({0, 37, 0});
  SceneObject& b = f.object("B", {-3.5f, 0.25f, 12}, &a);
  b.setLocalEulerAngles({4, -81, 2});
  SceneObject& c = f.object("C", {0.75f, -1, 5.5f}, &b);
  c.setLocalEulerAngles({0, 190, 0});
  for (const SceneObject* o : {&a, &b, &c}) {
    SCOPED_TRACE(o->name());
    Vec3 p;
    Quat r;
    o->worldPose(p, r);
    EXPECT_EQ(p.x, o->position().x);
    EXPECT_EQ(p.y, o->position().y);
    EXPECT_EQ(p.z, o->position().z);
    EXPECT_EQ(r.w, o->rotation().w);
    EXPECT_EQ(r.x, o->rotation().x);
    EXPECT_EQ(r.y, o->rotation().y);
    EXPECT_EQ(r.z, o->rotation().z);
  }
}

// World poses are kept and marked stale by a move of the object or of any ancestor. After
// every step of the table, each object's pose must be exactly what a walk up its parents
// gives from the local poses; the steps read some objects between moves so that kept
// poses meet moves above and below them, clean and stale.
TEST(SceneObject, KeptWorldPosesAreTheWalkUpTheParentsAfterEveryMove) {
  KitFixture f;
  SceneObject& bus = f.object("Bus", {10, 0, 5});
  SceneObject& body = f.object("Body", {0, 1, 2}, &bus);
  SceneObject& seat = f.object("Seat", {0.5f, 0.25f, -1}, &body);
  SceneObject& door = f.object("Door", {1, 0, 3}, &bus);
  std::vector<SceneObject*> all{&bus, &body, &seat, &door};
  f.start();

  std::function<void(const SceneObject&, Vec3&, Quat&)> walk = [&](const SceneObject& o, Vec3& p, Quat& r) {
    if (!o.parent()) {
      p = o.localPosition();
      r = o.localRotation();
      return;
    }
    Vec3 pp;
    Quat pr;
    walk(*o.parent(), pp, pr);
    p = pp + pr * o.localPosition();
    r = (pr * o.localRotation()).normalized();
  };
  auto expectWalked = [&](const SceneObject& o) {
    SCOPED_TRACE(o.name());
    Vec3 p;
    Quat r;
    walk(o, p, r);
    Vec3 kept = o.position();
    Quat turn = o.rotation();
    EXPECT_EQ(kept.x, p.x);
    EXPECT_EQ(kept.y, p.y);
    EXPECT_EQ(kept.z, p.z);
    EXPECT_EQ(turn.w, r.w);
    EXPECT_EQ(turn.x, r.x);
    EXPECT_EQ(turn.y, r.y);
    EXPECT_EQ(turn.z, r.z);
  };
  struct Step {
    const char* what;
    std::function<void()> move;
    std::vector<SceneObject*> readAfter;  // read before the next step; the rest stay as they are
  };
  const Step steps[] = {
      {"the root moves", [&] { bus.setPosition({-4, 2, 30}); }, {&seat}},
      {"the root turns", [&] { bus.setEulerAngles({0, 73, 0}); }, {&door}},
      {"a middle object moves locally", [&] { body.setLocalPosition({0.5f, 1.5f, -2}); }, {&seat, &door}},
      {"a middle object turns", [&] { body.setLocalEulerAngles({5, -20, 1}); }, {}},
      {"the root moves while below it is stale", [&] { bus.setPose({3, 0, 3}, Quat::fromEuler({0, -45, 0})); },
       {&body}},
      {"a leaf is placed in world space", [&] { seat.setPosition({7, 1, 7}); }, {&seat}},
      {"a leaf turns in world space", [&] { seat.setRotation(Quat::fromEuler({0, 10, 0})); }, {&bus}},
      {"physics writes the root back", [&] { bus.setPoseFromPhysics({1, 2, 3}, Quat::fromEuler({2, 30, -1})); },
       {&seat}},
      {"physics writes a child back", [&] { body.setPoseFromPhysics({0, 5, 0}, Quat{}); }, {&door, &seat}},
      {"an object turns about a point", [&] { door.orbit({0, 0, 0}, Vec3::up(), 90); }, {}},
      {"a child is added under a moved object",
       [&] {
         SceneObject& mirror = bus.scene()->create("Mirror", &body);
         mirror.setLocalPosition({0.2f, 2, 0});
         all.push_back(&mirror);
       },
       {}},
      {"the root moves with everything read", [&] { bus.setPosition({-9, 0, 1}); }, all},
  };
  for (auto* o : all) expectWalked(*o);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.move();
    for (auto* o : all) expectWalked(*o);
    s.move();  // moved twice (absolute writes land where they did), then read in part
    for (auto* o : s.readAfter) (void)o->position();
  }
  for (auto* o : all) expectWalked(*o);
}

// A path keeps its measure and makes it again when a waypoint moves: a child moved itself,
// the carrier moving every child, a child added, a point of `points` changed.
TEST(WaypointPath, LengthFollowsAPointThatMovesAndTheCarrierThatMovesThemAll) {
  KitFixture f;
  SceneObject& carrier = f.object("Carrier", {50, 0, 0});
  WaypointPath& path = childPath(f, "Path", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, &carrier);
  SceneObject& pathObject = path.object();
  WaypointPath& local = f.add<WaypointPath>(f.object("Local", {0, 0, -20}, &carrier));
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{3, 0, 0}, Vec3{3, 4, 0}}) local.points.push_back(p);
  f.start();
  EXPECT_NEAR(path.length(), 20, 1e-4);
  EXPECT_NEAR(local.length(true), 12, 1e-4);

  pathObject.child(1).setLocalPosition({0, 0, 20});  // one waypoint moves
  EXPECT_NEAR(path.length(), 20 + std::sqrt(200.0f), 1e-4);
  expectNear(path.pointAt(10), {50, 0, 10});

  carrier.setPose({0, 0, 0}, Quat::fromEuler({0, 90, 0}));  // the carrier turns every point
  EXPECT_NEAR(path.length(), 20 + std::sqrt(200.0f), 1e-4);
  expectNear(path.pointAt(10), {10, 0, 0});
  expectNear(path.pointAt(20), {20, 0, 0});
  expectNear(local.pointAt(3), {-20, 0, -3});

  pathObject.scene()->create("wp3", &pathObject).setLocalPosition({10, 0, 30});  // a waypoint added
  EXPECT_EQ(path.count(), 4);
  EXPECT_NEAR(path.length(), 40 + std::sqrt(200.0f), 1e-4);

  local.points[2] = Vec3{3, 0, 4};  // a local point changed in place
  EXPECT_NEAR(local.length(), 7, 1e-4);
  expectNear(local.pointAt(5), {-18, 0, -3});
}

TEST(PathMover, EnablingOrGivingAPathNeverStartsIt) {
  // The three ways a mover can become able to run: enabled with its path already set, given a path
  // through setPath, or given one by plain assignment to the field.
  enum Action { Enable, SetPath, AssignPath };
  for (Action action : {Enable, SetPath, AssignPath}) {
    SCOPED_TRACE(action);
    MoverScene f({{0, 0, 0}, {20, 0, 0}}, {3, 0, 3});
    // The fixture has already assigned a path, so it is taken away and the mover disabled before
    // the scene starts.
    f.mover.path = {};
    f.mover.setEnabled(false);
    f.start();
    f.frames(5);
    if (action == Enable) {
      f.mover.path = &f.path;
      f.mover.setEnabled(true);
    } else {
      f.mover.setEnabled(true);
      if (action == SetPath) f.mover.setPath(&f.path);
      else f.mover.path = &f.path;
    }
    f.seconds(1);
    expectNear(f.walker.position(), {3, 0, 3});
    EXPECT_FALSE(f.mover.running());
    EXPECT_EQ(f.mover.waypointIndex(), -1);
    // Joining moves the walker sideways from (3, 0, 3) to (3, 0, 0); one second at 5 m/s then
    // takes it to x = 8.
    f.mover.start();  // joins the path at its nearest point, (3, 0, 0)
    f.seconds(1);
    expectNear(f.walker.position(), {8, 0, 0});
  }
}

TEST(PathMover, SpeedZeroHoldsItsPlaceAndItResumesFromThere) {
  MoverScene f;
  f.start();
  f.mover.start();
  f.seconds(1);
  expectNear(f.walker.position(), {5, 0, 0});
  // Zero speed is a pause, not a stop: the mover stays running, so raising the speed again needs
  // no second start().
  f.mover.speed = 0;
  f.seconds(2);
  expectNear(f.walker.position(), {5, 0, 0});
  EXPECT_TRUE(f.mover.running());
  EXPECT_NEAR(f.mover.distanceAlong(), 5, 1e-3);
  // The index names the waypoint being headed for, not the last one passed: at 5 m of 20 it is
  // already 1.
  EXPECT_EQ(f.mover.waypointIndex(), 1);
  f.mover.speed = 5;
  f.seconds(1);
  expectNear(f.walker.position(), {10, 0, 0});
  // Playtests read the same progress through the registry.
  EXPECT_NEAR(std::get<double>(property(f, f.mover, "PathMover", "distance")), 10, 1e-3);
  // std::get must ask for the type the property holds, here a 64-bit integer and not a double, or
  // it throws.
  EXPECT_EQ(std::get<int64_t>(property(f, f.mover, "PathMover", "waypoint")), 1);
  EXPECT_EQ(std::get<std::string>(property(f, f.mover, "PathMover", "pathName")), "Path");
}

TEST(PathMover, DisabledOrOnAHiddenObjectItDoesNotMoveAndKeepsItsPlace) {
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden object" : "disabled mover");
    MoverScene f;
    f.start();
    f.mover.start();
    f.seconds(1);
    if (hide) f.walker.setActive(false);
    else f.mover.setEnabled(false);
    // Time spent switched off must not be saved up: if these 2 s were caught up on resuming, the
    // walker would end at x = 20 instead of 10.
    f.seconds(2);
    expectNear(f.walker.position(), {5, 0, 0});
    EXPECT_NEAR(f.mover.distanceAlong(), 5, 1e-3);
    if (hide) f.walker.setActive(true);
    else f.mover.setEnabled(true);
    f.seconds(1);
    expectNear(f.walker.position(), {10, 0, 0});
  }
}

TEST(PathMover, ReversedItStartsOnTheLastWaypointAndEndsOnTheFirst) {
  MoverScene f({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, {-7, 0, 4});
  f.start();
  // Direction is chosen before start(), because start() is what places the walker on the first
  // point of its route.
  f.mover.followReversedFromEnd();
  f.mover.start();
  expectNear(f.walker.position(), {10, 0, 10});  // at once, before any frame
  f.seconds(1);
  expectNear(f.walker.position(), {10, 0, 5});
  // Straight along -Z the heading may come out as +180 or -180 depending on the sign of a tiny x,
  // hence the absolute value.
  EXPECT_NEAR(std::fabs(headingOf(f.walker)), 180, 1e-2);  // facing -Z, the way it goes
  EXPECT_EQ(f.mover.waypointIndex(), 1);
  // Altogether 4.5 s, enough for 22.5 m on a 20 m path, so the mover has to stop exactly on the
  // end and not overshoot.
  f.seconds(3.5);
  expectNear(f.walker.position(), {0, 0, 0});
  EXPECT_TRUE(f.mover.finished());
  EXPECT_EQ(f.mover.waypointIndex(), 0);
  // Distance is counted from where the mover started, so at the end of a reversed run it is the
  // full 20 m, not 0.
  EXPECT_NEAR(f.mover.distanceAlong(), 20, 1e-3);
}

TEST(PathMover, WalkFirstGoesFromWhereItStandsToTheStartThenAlongThePath) {
  MoverScene f({{0, 0, 0}, {10, 0, 0}}, {0, 0, -10});
  f.start();
  f.mover.walkToStartThenFollow();
  f.mover.start();
  expectNear(f.walker.position(), {0, 0, -10});  // no jump
  f.seconds(1);
  expectNear(f.walker.position(), {0, 0, -5});
  EXPECT_TRUE(f.mover.approaching());
  EXPECT_NEAR(headingOf(f.walker), 0, 1e-2);
  // 12.5 m walked in all: 10 m to reach the start and 2.5 m along the path. Distance left over in
  // the frame that reaches the start is carried onto the path, so no time is lost at the join.
  f.seconds(1.5);
  expectNear(f.walker.position(), {2.5f, 0, 0});
  EXPECT_FALSE(f.mover.approaching());
  EXPECT_NEAR(headingOf(f.walker), 90, 1e-2);
  f.seconds(2);
  EXPECT_TRUE(f.mover.finished());
  expectNear(f.walker.position(), {10, 0, 0});
}

TEST(PathMover, FacingTurnsOnlyAboutUpSoItStaysUpright) {
  // The path climbs 5 m over 10 m. Facing along the slope would tilt the walker's up vector, while
  // the heading would still read 0.
  MoverScene f({{0, 0, 0}, {0, 5, 10}});
  f.start();
  f.mover.start();
  f.seconds(1);
  expectNear(f.walker.up(), {0, 1, 0});
  EXPECT_NEAR(headingOf(f.walker), 0, 1e-2);
}

TEST(PathMover, AtTheEndItStopsOrLoopsRound) {
  struct Case {
    MoverEnd atEnd;
    Vec3 after5s;  // 50 m on a 10 m square
    bool finished;
  };
  const Case cases[] = {
      {MoverEnd::Stop, {0, 0, 10}, true},   // 30 m open path: it waits at the last waypoint
      {MoverEnd::Loop, {10, 0, 0}, false},  // 40 m round: 10 m into its second lap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atEnd == MoverEnd::Stop ? "stop" : "loop");
    MoverScene f({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    f.mover.speed = 10;
    f.mover.atEnd = c.atEnd;
    f.start();
    f.mover.start();
    f.seconds(5);
    expectNear(f.walker.position(), c.after5s);
    EXPECT_EQ(f.mover.finished(), c.finished);
    // Once started, these movers are either running or finished; a looping one goes on running
    // past the end of each lap.
    EXPECT_EQ(f.mover.running(), !c.finished);
  }
}

TEST(PathMover, APathCarriedByItsParentCarriesTheFollowerAlong) {
  KitFixture f;
  SceneObject& bus = f.object("Bus");
  WaypointPath& path = childPath(f, "SeatPath", {{0, 0, 0}, {0, 0, 10}}, &bus);
  SceneObject& passenger = f.object("Passenger");
  PathMover& mover = f.add<PathMover>(passenger);
  mover.speed = 1;
  mover.path = &path;
  f.start();
  mover.start();
  f.seconds(1);
  expectNear(passenger.position(), {0, 0, 1});
  // The mover keeps a distance along the path, not a world position, so the next frame places the
  // passenger on the moved path. At 1 m/s that frame adds 1/60 m to the 1 m already walked.
  bus.setPosition({100, 0, 0});  // the bus drives off while the passenger walks
  f.frames(1);
  expectNear(passenger.position(), {100, 0, 1 + 1.0f / 60});
  bus.setEulerAngles({0, 90, 0});  // and turns: the path's +Z is now world +X
  f.frames(1);
  expectNear(passenger.position(), {100 + 1 + 2.0f / 60, 0, 0});
}

// A path is judged by its length, not its number of waypoints: two points in the same place are
// reported just like a single one.
TEST(PathMover, NoPathOrNoLengthIsOneContentFaultAndItStaysStill) {
  struct Case {
    const char* what;
    std::vector<Vec3> waypoints;
    bool withPath;
    const char* logged;
  };
  const Case cases[] = {
      {"no path", {{0, 0, 0}, {10, 0, 0}}, false, "was started without a path"},
      {"one waypoint", {{4, 0, 0}}, true, "which has no length"},
      {"coincident waypoints", {{4, 0, 0}, {4, 0, 0}}, true, "which has no length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MoverScene f(c.waypoints, {1, 2, 3});
    f.host.registry().add<Starter>("Starter");
    // Started from a hook so that the log line can name the script and hook responsible, which the
    // last check looks for.
    f.add<Starter>(f.walker).mover = &f.mover;
    if (!c.withPath) f.mover.path = {};
    f.start();
    // About 120 frames pass after the failed start; a report per frame would break the count of
    // one below.
    f.seconds(2);
    expectNear(f.walker.position(), {1, 2, 3});
    EXPECT_EQ(f.logLines(c.logged), 1u);
    EXPECT_EQ(f.logLines("script Starter, in onBegin"), 1u);
  }
}

TEST(PathMover, APathEmptiedWhileFollowedStopsTheMoverAndReadsStaySafe) {
  KitFixture f;
  SceneObject& walker = f.object("Walker");
  PathMover& mover = f.add<PathMover>(walker);
  // Waypoints are kept in the points list rather than as child objects, so the test can empty the
  // path in one call while it is being followed.
  WaypointPath& path = f.add<WaypointPath>(f.object("Path"));
  path.points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
  mover.path = &path;
  f.start();
  mover.start();
  f.seconds(2.5);  // on the second leg
  // The mover keeps its default speed, which has brought it 12.5 m along, to (10, 0, 2.5). With
  // the points gone it must stay there and report once, although 60 more frames run.
  path.points.clear();
  f.seconds(1);
  expectNear(walker.position(), {10, 0, 2.5f});
  EXPECT_EQ(f.logLines("which has no length"), 1u);
  EXPECT_EQ(mover.waypointIndex(), -1);
  EXPECT_EQ(std::get<double>(property(f, mover, "PathMover", "distance")), 0);
  // This check has to follow the two reads above, since it proves that asking an empty path for
  // progress logs nothing.
  EXPECT_EQ(f.logLines("waypoint 0 of the path"), 0u);  // reading progress reports nothing
}

TEST(PathMover, ASpeedThatIsNotANumberIsOneContentFaultAndItStaysStill) {
  MoverScene f;
  f.start();
  f.mover.start();
  f.seconds(1);
  // Not a number spreads through arithmetic: one step added to the distance would lose the mover's
  // place for good. The later move from 5 to 10 without another start() shows that the place was
  // kept.
  f.mover.speed = NAN;
  f.seconds(1);
  expectNear(f.walker.position(), {5, 0, 0});
  EXPECT_EQ(f.logLines("speed that is not a number"), 1u);
  f.mover.speed = 5;  // a sound value again: on from its place
  f.seconds(1);
  expectNear(f.walker.position(), {10, 0, 0});
}

// At 10 m/s each frame is worth 0.1 m. With a body the first frame moves nothing and the second
// applies a whole 0.02 s step, so both variants meet at 0.2 m.
TEST(PathMover, MoversOnABodyAdvanceInPhysicsStepsTheRestEveryFrame) {
  // Frames of 0.01 s: a physics step of 0.02 s falls due every second frame.
  for (bool body : {false, true}) {
    SCOPED_TRACE(body ? "kinematic body" : "no body");
    MoverScene f;
    f.mover.speed = 10;
    if (body) f.add<RigidBody>(f.walker).kinematic = true;
    f.start();
    f.mover.start();
    f.frames(1, 0.01);
    EXPECT_NEAR(f.walker.position().x, body ? 0.0f : 0.1f, 1e-4);
    f.frames(1, 0.01);
    EXPECT_NEAR(f.walker.position().x, 0.2f, 1e-4);
    // Time scale zero must stop both clocks: neither the per-frame movement nor the physics steps
    // may advance in the ten frames that follow.
    f.host.engine().clock().setTimeScale(0);
    f.frames(10, 0.01);
    EXPECT_NEAR(f.walker.position().x, 0.2f, 1e-4);
  }
}

}  // namespace
