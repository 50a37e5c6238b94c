// The asset manifest's materials: colours, the sky's gradient and haze, and what it refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets.h"
#include "temp_folder.h"

namespace terminus::test {
namespace {

// Loads one manifest whose four materials differ in which optional values they give, then checks
// both the stored fields and the fallbacks that horizonColor() and zenithColor() work out.
TEST(AssetManifest, MaterialsReadTheirColoursAndASkyItsGradientAndHaze) {
  TempFolder dir;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before loadManifest reads it.
  std::ofstream(dir.path / "assets.json") << R"({"materials": [
    {"name": "Road", "color": [0.25, 0.25, 0.27]},
    {"name": "Glass", "color": [0.6, 0.8, 0.9, 0.45]},
    {"name": "SkyCity", "color": [0.5, 0.7, 0.9], "horizon": [0.85, 0.9, 0.96], "zenith": [0.3, 0.55, 0.88],
     "fogDistance": 260},
    {"name": "SkyHalf", "color": [0.5, 0.7, 0.9], "zenith": [0.3, 0.55, 0.88]}
  ]})";
  AssetLibrary assets;
  // An empty result means success.
  ASSERT_EQ(assets.loadManifest(dir.path / "assets.json"), std::nullopt);
  const Material* road = assets.material("Road");
  ASSERT_NE(road, nullptr);
  // Three numbers leave alpha at 1; Glass below gives 0.45 as its fourth.
  EXPECT_EQ(road->color, (Color{0.25f, 0.25f, 0.27f, 1}));
  EXPECT_FALSE(road->horizon.has_value());
  EXPECT_EQ(road->horizonColor(), road->color) << "a plain sky is one colour";
  EXPECT_FLOAT_EQ(assets.material("Glass")->color.a, 0.45f);
  const Material* city = assets.material("SkyCity");
  EXPECT_EQ(city->horizonColor(), (Color{0.85f, 0.9f, 0.96f, 1}));
  EXPECT_EQ(city->zenithColor(), (Color{0.3f, 0.55f, 0.88f, 1}));
  EXPECT_FLOAT_EQ(city->fogDistance, 260);
  // Only the zenith is given here, so the two ends of the gradient must fall back independently.
  const Material* half = assets.material("SkyHalf");
  EXPECT_EQ(half->horizonColor(), half->color) << "the colour stands in for what is not given";
  EXPECT_EQ(half->zenithColor(), (Color{0.3f, 0.55f, 0.88f, 1}));
}

TEST(AssetManifest, ABadMaterialIsRefusedByPointerAndNothingIsAdded) {
  struct Case {
    const char* what;
    const char* material;
    const char* error;
  };
  const Case cases[] = {
      {"a colour too bright", R"({"name": "M", "color": [1.2, 0, 0]})", "/materials/0/color/0: expected a number from 0 to 1"},
      {"a horizon of two numbers", R"({"name": "M", "horizon": [1, 0]})", "/materials/0/horizon: expected [r, g, b]"},
      {"a zenith that is not a number", R"({"name": "M", "zenith": [1, "blue", 0]})",
       "/materials/0/zenith/1: expected a number from 0 to 1"},
      {"fog nearer than nothing", R"({"name": "M", "fogDistance": -5})", "/materials/0/fogDistance: expected metres, 0 or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    // The bad material comes first, which is why the expected pointers start with /materials/0.
    std::ofstream(dir.path / "assets.json") << R"({"materials": [)" << c.material << R"(, {"name": "Fine"}]})";
    AssetLibrary assets;
    auto error = assets.loadManifest(dir.path / "assets.json");
    ASSERT_TRUE(error.has_value());
    // A substring match leaves the wording around the pointer and reason free.
    EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    // Fine stands after the bad entry, so finding it would mean the loader had skipped the error
    // and gone on.
    EXPECT_EQ(assets.material("Fine"), nullptr);
  }
}

}  // namespace
}  // namespace terminus::test
