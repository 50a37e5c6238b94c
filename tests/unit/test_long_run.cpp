// A long session: an hour of frames in the bus menu, whose showroom script writes a debug
// line every frame, must not make the game grow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/flow_scenes.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"
#include "sanitized_build.h"

namespace terminus::test {
namespace {

/// Resident memory of this process, bytes.
long residentBytes() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

TEST(LongRun, AnHourInTheBusMenuGrowsResidentMemoryByLessThanOneMebibyte) {
  constexpr int kFramesPerSecond = 60;
  Host host{HostOptions{.registerGame = registerGame}};
  host.log().setQuiet(true);
  host.registry().resetShared();
  Engine& engine = host.engine();
  const std::filesystem::path content = TERMINUS_SOURCE_CONTENT;
  ASSERT_FALSE(engine.assets().loadManifest(content / "assets.json"));
  SceneLoader loader(engine, content);
  FlowScenes flows(loader, "bus");
  engine.setSceneSource(flows.source());
  ASSERT_FALSE(engine.loadNow(LoadRequest{.kind = LoadRequest::Kind::Flow, .index = 0, .name = "bus"}));
  ASSERT_EQ(engine.scene()->name(), "BusMenu");

  // Five minutes first: the logs' kept tails fill and every pool reaches its working size.
  for (int i = 0; i < 5 * 60 * kFramesPerSecond; ++i) engine.frame(1.0 / kFramesPerSecond);
  const size_t linesBefore = engine.debugLog().written();
  const long before = residentBytes();
  for (int i = 0; i < 60 * 60 * kFramesPerSecond; ++i) engine.frame(1.0 / kFramesPerSecond);
  const long after = residentBytes();

  EXPECT_GE(engine.debugLog().written() - linesBefore, size_t(60 * 60 * kFramesPerSecond))
      << "the menu writes a line a frame: this hour is the case we mean";
  EXPECT_LE(engine.debugLog().lines().size(), LineRing::kKeptLines);
  EXPECT_EQ(engine.scene()->name(), "BusMenu");
  if (kSanitized) GTEST_SKIP() << "resident memory is not the game's own under the address sanitizer";
  ASSERT_GT(before, 0);
  EXPECT_LT(after - before, 1L << 20) << "grew from " << before << " to " << after << " bytes";
  host.registry().resetShared();
}

}  // namespace
}  // namespace terminus::test
