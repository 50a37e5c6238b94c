// The race against a level's best run, on a small level of its own: a jeep on flat ground,
// three checkpoints ahead of it that the test hides as a level's scripts would, and a
// finish the test declares.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/kits/guidance_kit.h"
#include "engine/replay/ghost_kit.h"
#include "engine/settings.h"
#include "platform/guide_marker.h"
#include "temp_folder.h"
#include "test_vehicle_support.h"

namespace terminus::test {
namespace {

using replay::GhostKit;
using replay::GhostRun;

struct Race : VehicleScene {
  VehicleController* car = nullptr;
  std::vector<SceneObject*> checkpoints;
  bool finish = false;
  std::unique_ptr<GhostKit> kit;

  explicit Race(const std::filesystem::path& data) {
    ground({0, 0, 0}, {400, 2, 400});
    car = &vehicle(VehiclePreset::Jeep);
    car->object().setTag("Player");
    for (int i = 0; i < 3; ++i) {
      SceneObject& m = building->create("Checkpoint " + std::to_string(i + 1));
      m.setPosition({0, 0, 25.0f * float(i + 1)});
      building->add<GuideMarker>(m).order = i + 1;
      checkpoints.push_back(&m);
    }
    kit = std::make_unique<GhostKit>(GhostKit::Options{
        .dataFolder = data,
        .levelOf = [](Scene&) { return 1; },
        .finished = [this](Scene&) { return finish; },
        .guidance = host.kit<GuidanceKit>(),
        .settings = &engine().settings(),
    });
    engine().addKit(*kit);
    start();
  }
  ~Race() { engine().removeKit(*kit); }

  /// Game seconds now, as the ghost keeps them.
  Nanos t() { return engine().clock().now(); }
};

// A run sets its checkpoint times and finish; the next run races it: the HUD line gives the
// difference at each checkpoint, the ghost drives where the kept run drove (not where the
// player is), and only a faster finish replaces it.
TEST(GhostKit, ARaceKeepsItsTimesAndTheNextRunSeesTheDifferenceAtEachCheckpoint) {
  TempFolder dir;
  const auto file = replay::ghostFile(dir.path, "jeep", 1);
  GhostRun first;
  {
    Race r(dir.path);
    r.car->input.throttle = 1;
    r.seconds(1);
    r.checkpoints[0]->setActive(false);
    r.seconds(2);
    r.checkpoints[1]->setActive(false);  // the first is reported passed now
    r.seconds(2);
    r.checkpoints[2]->setActive(false);
    r.seconds(4);                        // and the last after the guidance's three seconds
    EXPECT_FALSE(r.kit->hudLine()) << "no best run yet: nothing to race";
    r.finish = true;
    r.frames(1);
    first = r.kit->run();
    ASSERT_EQ(first.checkpoints.size(), 3u);
    EXPECT_GT(first.finish, first.checkpoints.back());
    EXPECT_GT(first.samples.back().position.z, 5.0f) << "the jeep drove";
  }
  std::string error;
  auto kept = replay::loadGhost(file, error);
  ASSERT_TRUE(kept) << error;
  EXPECT_EQ(kept->checkpoints, first.checkpoints);
  EXPECT_EQ(kept->finish, first.finish);

  {
    // Half a second slower to the first checkpoint, then the same gaps; the jeep stands.
    Race r(dir.path);
    ASSERT_NE(r.kit->best(), nullptr);
    r.seconds(1.5);
    r.checkpoints[0]->setActive(false);
    r.seconds(2);
    r.checkpoints[1]->setActive(false);
    r.frames(1);
    EXPECT_EQ(r.kit->hudLine(), "+0.5 s");
    // Where the ghost is: the first run's jeep at the same game time, far ahead of this one.
    auto pose = r.kit->ghostPose();
    ASSERT_TRUE(pose);
    auto then = replay::ghostPoseAt(first, r.t());
    EXPECT_NEAR(pose->position.z, then->position.z, 1e-3f);
    EXPECT_GT(pose->position.z - r.car->object().position().z, 5.0f);
    r.seconds(2);
    r.checkpoints[2]->setActive(false);
    r.seconds(3);
    r.frames(1);
    EXPECT_EQ(r.kit->hudLine(), "+0.5 s") << "the last checkpoint";
    r.seconds(3.5);
    EXPECT_FALSE(r.kit->hudLine()) << "the line goes after three seconds";
    EXPECT_EQ(r.kit->run().checkpoints.size(), 3u);
    r.finish = true;  // slower to the finish: the kept run stays
    r.frames(1);
  }
  EXPECT_EQ(replay::loadGhost(file, error)->finish, first.finish);
}

// The ghost is drawn only: driving through the player's jeep and past checkpoints it moves
// nothing and passes nothing; switched off in the settings it is neither drawn nor timed on
// the HUD, though the run is still kept.
TEST(GhostKit, TheGhostMeetsNothingAndTheSettingHidesIt) {
  TempFolder dir;
  // A kept run that drives straight through where the jeep stands and past every checkpoint.
  GhostRun fast;
  for (int i = 0; i <= 50; ++i)
    fast.samples.push_back({Nanos(i) * replay::kGhostSampleNanos, {0, 1, float(i) * 2 - 4}, {}});
  fast.checkpoints = {kNanosPerSecond, 2 * kNanosPerSecond, 3 * kNanosPerSecond};
  fast.finish = 4 * kNanosPerSecond;
  std::string error;
  ASSERT_TRUE(replay::keepIfBetter(replay::ghostFile(dir.path, "jeep", 1), fast, error)) << error;

  Race r(dir.path);
  r.frames(30);  // settled on its wheels
  const Vec3 standing = r.car->object().position();
  const size_t objects = r.scene().objectsInOrder().size();
  r.seconds(5);
  ASSERT_TRUE(r.kit->ghostPose());
  EXPECT_GT(r.kit->ghostPose()->position.z, r.checkpoints[2]->position().z) << "the ghost went past them all";
  EXPECT_LT(length(r.car->object().position() - standing), 0.05f) << "the ghost pushed the jeep";
  EXPECT_EQ(r.host.kit<GuidanceKit>()->passedCount(), 0u);
  for (SceneObject* c : r.checkpoints) EXPECT_TRUE(c->activeSelf());
  EXPECT_EQ(r.scene().objectsInOrder().size(), objects) << "the ghost is no object of the scene";

  r.engine().settings().change([](PlayerSettings& s) { s.ghost = false; });
  r.checkpoints[0]->setActive(false);
  r.seconds(3.5);
  EXPECT_FALSE(r.kit->ghostPose());
  EXPECT_FALSE(r.kit->hudLine());
  EXPECT_EQ(r.kit->run().checkpoints.size(), 1u) << "the run is still timed";
}

}  // namespace
}  // namespace terminus::test
