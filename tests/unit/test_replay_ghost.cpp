// Ghosts of the jeep game's best runs: the times against the best run at each checkpoint,
// where the ghost is between its samples, which run is kept, and the file it is kept in;
// then a real jeep level driven against a kept ghost by the terminus executable.
#include <gtest/gtest.h>

#include "engine/replay/ghost.h"
#include "engine/replay/replay_file.h"
#include "run_terminus.h"
#include "temp_folder.h"

using namespace terminus;
using namespace terminus::replay;
using namespace terminus::test;

namespace {
constexpr Nanos kSecond = kNanosPerSecond;
}

TEST(Ghost, CheckpointDifferencesReadAsTheHudShowsThem) {
  struct Case {
    double mine, best;
    const char* text;
  };
  const Case cases[] = {
      {10.0, 11.4, "-1.4 s"}, {12.3, 12.0, "+0.3 s"}, {5.0, 5.0, "0.0 s"},      {5.04, 5.0, "0.0 s"},
      {4.96, 5.0, "0.0 s"},   {75.0, 62.5, "+12.5 s"}, {0.0, 1.05, "-1.1 s"}, {100.0, 1.0, "+99.0 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mine << " against " << c.best);
    EXPECT_EQ(checkpointDifference(toNanos(c.mine), toNanos(c.best)), c.text);
  }
  GhostRun best;
  best.checkpoints = {10 * kSecond, 20 * kSecond};
  EXPECT_EQ(differenceAt(best, 1, 18 * kSecond), "-2.0 s");
  EXPECT_FALSE(differenceAt(best, 2, 30 * kSecond)) << "a checkpoint the best run never passed shows nothing";
}

TEST(Ghost, TheHudLineShowsEachCheckpointsDifferenceForThreeSeconds) {
  GhostRun best;
  best.checkpoints = {10 * kSecond, 20 * kSecond};
  GhostCheckpointText line(&best);
  EXPECT_FALSE(line.shown(0));
  line.passed(toNanos(8.6));
  EXPECT_EQ(line.shown(toNanos(8.6)), "-1.4 s");
  EXPECT_EQ(line.shown(toNanos(11.5)), "-1.4 s");
  EXPECT_FALSE(line.shown(toNanos(11.6))) << "gone three seconds after";
  line.passed(toNanos(20.3));
  EXPECT_EQ(line.shown(toNanos(21)), "+0.3 s");
  line.passed(toNanos(25));  // a checkpoint the best run did not pass: nothing shown
  EXPECT_FALSE(line.shown(toNanos(25)));
  GhostCheckpointText none(nullptr);  // no ghost kept (or switched off)
  none.passed(kSecond);
  EXPECT_FALSE(none.shown(kSecond));
}

TEST(Ghost, TheGhostIsBetweenItsSamplesAndSampledTenTimesASecond) {
  GhostRecorder rec;
  for (int frame = 0; frame <= 60; ++frame) {
    const Nanos t = toNanos(frame / 60.0);
    rec.frame(t, {float(frame), 0, 0}, Quat{});
  }
  const GhostRun& run = rec.run();
  ASSERT_EQ(run.samples.size(), 11u);  // 0, 0.1, ... 1.0 s: at most one per tenth
  auto mid = ghostPoseAt(run, (run.samples[2].time + run.samples[3].time) / 2);
  ASSERT_TRUE(mid);
  EXPECT_NEAR(mid->position.x, (run.samples[2].position.x + run.samples[3].position.x) / 2, 1e-3);
  EXPECT_EQ(ghostPoseAt(run, -kSecond)->position.x, run.samples.front().position.x);
  EXPECT_EQ(ghostPoseAt(run, 10 * kSecond)->position.x, run.samples.back().position.x) << "it waits at the end";
  EXPECT_FALSE(ghostPoseAt(GhostRun{}, 0));
}

TEST(Ghost, OnlyAFasterFinishedRunReplacesTheKeptOne) {
  TempFolder dir;
  const auto file = ghostFile(dir.path, "jeep", 3);
  auto runOf = [](Nanos finish) {
    GhostRun r;
    r.samples = {{0, {1, 2, 3}, Quat{}}};
    r.checkpoints = {kSecond};
    r.finish = finish;
    return r;
  };
  std::string error;
  EXPECT_FALSE(keepIfBetter(file, runOf(0), error)) << "a failed run is no ghost";
  EXPECT_TRUE(keepIfBetter(file, runOf(60 * kSecond), error)) << error;
  EXPECT_FALSE(keepIfBetter(file, runOf(61 * kSecond), error));
  EXPECT_FALSE(keepIfBetter(file, runOf(60 * kSecond), error)) << "a tie keeps the first";
  EXPECT_TRUE(keepIfBetter(file, runOf(59 * kSecond), error));
  auto kept = loadGhost(file, error);
  ASSERT_TRUE(kept) << error;
  EXPECT_EQ(kept->finish, 59 * kSecond);
  EXPECT_EQ(kept->samples[0].position.z, 3);

  // A damaged file is named and refused, and a finished run replaces it.
  std::string bytes = encodeGhost(*kept);
  for (const std::string& bad : {bytes.substr(0, bytes.size() - 1), std::string("TRMGHST\x1a\x02\x00", 10) + bytes.substr(10)}) {
    ASSERT_TRUE(writeReplayFile(file, bad, error));
    error.clear();
    EXPECT_FALSE(loadGhost(file, error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  }
  EXPECT_TRUE(keepIfBetter(file, runOf(70 * kSecond), error));
}

TEST(Ghost, AJeepLevelDrivenAgainstItsGhostShowsTheDifferenceAtEachCheckpoint) {
  TempFolder dir;
  const std::string profile = quoted((dir.path / "profile").string());
  const std::string drive = "drive --build jeep --level 1 --content " + quoted(TERMINUS_SOURCE_CONTENT) + " --profile " +
                            profile + " --record " + quoted((dir.path / "run.rpl").string());
  RunResult first = runTerminus(drive, dir.path);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("kept as the level's ghost"), std::string::npos) << first.out;
  const auto file = ghostFile(dir.path / "profile", "jeep", 1);
  std::string error;
  auto kept = loadGhost(file, error);
  ASSERT_TRUE(kept) << error;
  ASSERT_GE(kept->checkpoints.size(), 2u);
  EXPECT_GT(kept->finish, kept->checkpoints.back());

  // The same drive against a ghost 1.4 s slower at every checkpoint, and slower to finish:
  // it is ahead by 1.4 s at each, and its run becomes the ghost.
  GhostRun slower = *kept;
  for (Nanos& c : slower.checkpoints) c += toNanos(1.4);
  slower.finish += kSecond;
  ASSERT_TRUE(writeReplayFile(file, encodeGhost(slower), error));
  RunResult second = runTerminus(drive, dir.path);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  for (size_t i = 1; i <= kept->checkpoints.size(); ++i)
    EXPECT_NE(second.out.find("checkpoint " + std::to_string(i) + " \"Checkpoint " + std::to_string(i) + "\": -1.4 s"),
              std::string::npos)
        << second.out;
  EXPECT_NE(second.out.find("kept as the level's ghost"), std::string::npos);
  EXPECT_EQ(loadGhost(file, error)->finish, kept->finish);
}
