// The asset manifest's materials: colours, the sky's gradient and haze, the surfaces they
// name for the wheels, and what it refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets.h"
#include "temp_folder.h"

namespace terminus::test {
namespace {

// Writes one manifest, loads it once and reads every expectation from that library, so the
// materials also show that a key given to one does not leak into another.
TEST(AssetManifest, MaterialsReadTheirColoursAndASkyItsGradientAndHaze) {
  TempFolder dir;
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before loadManifest opens it.
  std::ofstream(dir.path / "assets.json") << R"({"materials": [
    {"name": "Road", "color": [0.25, 0.25, 0.27]},
    {"name": "Glass", "color": [0.6, 0.8, 0.9, 0.45]},
    {"name": "SkyCity", "color": [0.5, 0.7, 0.9], "horizon": [0.85, 0.9, 0.96], "zenith": [0.3, 0.55, 0.88],
     "fogDistance": 260},
    {"name": "SkyHalf", "color": [0.5, 0.7, 0.9], "zenith": [0.3, 0.55, 0.88]},
    {"name": "SkyEvening", "sunElevation": 9, "sunAzimuth": 250, "sunColor": [1, 0.6, 0.35], "lightsOn": true},
    {"name": "Lamp", "color": [0.6, 0.55, 0.4], "glow": "lightsOn", "glowColor": [1, 0.9, 0.6]},
    {"name": "Sign", "glow": "always"}
  ]})";
  AssetLibrary assets;
  // loadManifest returns an error text, or nullopt on success. The check is an ASSERT because the
  // lookups below dereference their results, and a refused manifest would leave them null.
  ASSERT_EQ(assets.loadManifest(dir.path / "assets.json"), std::nullopt);
  const Material* road = assets.material("Road");
  ASSERT_NE(road, nullptr);
  // Three numbers give an opaque colour: alpha becomes 1. Glass below has a fourth number, 0.45,
  // which is its alpha.
  EXPECT_EQ(road->color, (Color{0.25f, 0.25f, 0.27f, 1}));
  EXPECT_FALSE(road->horizon.has_value());
  EXPECT_EQ(road->horizonColor(), road->color) << "a plain sky is one colour";
  EXPECT_FLOAT_EQ(assets.material("Glass")->color.a, 0.45f);
  const Material* city = assets.material("SkyCity");
  EXPECT_EQ(city->horizonColor(), (Color{0.85f, 0.9f, 0.96f, 1}));
  EXPECT_EQ(city->zenithColor(), (Color{0.3f, 0.55f, 0.88f, 1}));
  EXPECT_FLOAT_EQ(city->fogDistance, 260);
  // SkyHalf gives a zenith but no horizon, so each of the two falls back on its own:
  // horizonColor() returns the base colour while zenithColor() keeps the given one.
  const Material* half = assets.material("SkyHalf");
  EXPECT_EQ(half->horizonColor(), half->color) << "the colour stands in for what is not given";
  EXPECT_EQ(half->zenithColor(), (Color{0.3f, 0.55f, 0.88f, 1}));
  // A time of day: the sun's place and colour, and the lamps lit; a day sky leaves them out.
  const Material* evening = assets.material("SkyEvening");
  // The elevation is an optional, so comparing it with a plain number also fails when it was never
  // set.
  EXPECT_EQ(evening->sunElevation, 9.0f);
  EXPECT_EQ(evening->sunAzimuth, 250.0f);
  EXPECT_EQ(evening->sunColor, (Color{1, 0.6f, 0.35f, 1}));
  EXPECT_TRUE(evening->lightsOn);
  EXPECT_FALSE(city->lightsOn);
  EXPECT_FALSE(city->sunElevation.has_value());
  // Here "lightsOn" is a value of the glow key. It is separate from the boolean of the same name
  // that SkyEvening sets.
  EXPECT_EQ(assets.material("Lamp")->glow, Glow::LightsOn);
  EXPECT_EQ(assets.material("Lamp")->glowColor, (Color{1, 0.9f, 0.6f, 1}));
  EXPECT_EQ(assets.material("Sign")->glow, Glow::Always);
  EXPECT_EQ(road->glow, Glow::None);
}

// Each case puts one bad material ahead of a sound one called Fine. The load must name the bad
// value by its JSON pointer, and Fine must be absent afterwards.
TEST(AssetManifest, ABadMaterialIsRefusedByPointerAndNothingIsAdded) {
  struct Case {
    const char* what;
    // A whole JSON object, pasted in as the first entry of "materials", which is why every
    // expected pointer starts with /materials/0.
    const char* material;
    // Matched as a part of the message, so a case may give only its beginning, as the last one
    // does.
    const char* error;
  };
  const Case cases[] = {
      {"a colour too bright", R"({"name": "M", "color": [1.2, 0, 0]})", "/materials/0/color/0: expected a number from 0 to 1"},
      {"a horizon of two numbers", R"({"name": "M", "horizon": [1, 0]})", "/materials/0/horizon: expected [r, g, b]"},
      {"a zenith that is not a number", R"({"name": "M", "zenith": [1, "blue", 0]})",
       "/materials/0/zenith/1: expected a number from 0 to 1"},
      {"fog nearer than nothing", R"({"name": "M", "fogDistance": -5})", "/materials/0/fogDistance: expected metres, 0 or more"},
      {"a surface nobody declared", R"({"name": "M", "surface": "Ice"})",
       "/materials/0/surface: expected the name of a surface in \"surfaces\", got \"Ice\""},
      {"a sun below the horizon", R"({"name": "M", "sunElevation": -10})",
       "/materials/0/sunElevation: expected degrees from 2 to 90, got -10"},
      {"lamps lit by a word", R"({"name": "M", "lightsOn": "yes"})", "/materials/0/lightsOn: expected true or false"},
      {"a glow nobody knows", R"({"name": "M", "glow": "night"})",
       "/materials/0/glow: expected \"always\" or \"lightsOn\", got \"night\""},
      {"a surface that is not a name", R"({"name": "M", "surface": 3})", "/materials/0/surface: expected the name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    // Mud is declared so that the case naming Ice fails on an unknown name although the list of
    // surfaces is not empty.
    std::ofstream(dir.path / "assets.json") << R"({"surfaces": [{"name": "Mud", "grip": 0.5}], "materials": [)"
                                            << c.material << R"(, {"name": "Fine"}]})";
    AssetLibrary assets;
    auto error = assets.loadManifest(dir.path / "assets.json");
    // Stops the whole test, not just this case, because the next line dereferences the error.
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    EXPECT_EQ(assets.material("Fine"), nullptr);
  }
}

TEST(AssetManifest, MaterialsCarryTheSurfaceTheyNameWhereverTheSurfacesStand) {
  TempFolder dir;
  // The materials come first in the file: a surface is found wherever it is declared.
  std::ofstream(dir.path / "assets.json") << R"({
    "materials": [{"name": "Mud", "color": [0.4, 0.3, 0.2], "surface": "Mud"}, {"name": "Paint"}],
    "surfaces": [{"name": "Mud", "grip": 0.45, "resistance": 0.09}, {"name": "Ice", "grip": 0.1}]})";
  AssetLibrary assets;
  ASSERT_EQ(assets.loadManifest(dir.path / "assets.json"), std::nullopt);
  // A reference into the library's material, so it is valid only while assets lives. The material
  // and its surface are both called Mud without clashing.
  const Surface& mud = assets.material("Mud")->surface;
  EXPECT_EQ(mud.name, "Mud");
  EXPECT_FLOAT_EQ(mud.grip, 0.45f);
  EXPECT_FLOAT_EQ(mud.resistance, 0.09f);
  const Surface& paint = assets.material("Paint")->surface;
  EXPECT_TRUE(paint.name.empty()) << "a material naming no surface drives as a hard road";
  EXPECT_FLOAT_EQ(paint.grip, 1);
  EXPECT_FLOAT_EQ(paint.resistance, 0);
}

TEST(AssetManifest, ABadSurfaceIsRefusedByPointer) {
  struct Case {
    const char* surface;
    const char* error;
  };
  // A grip of 0 falls below the lowest accepted value, 0.05, and a word is refused under the same
  // pointer. A misspelt or unknown key is an error too, not ignored.
  const Case cases[] = {
      {R"({"name": "S", "grip": 0})", "/surfaces/0/grip: expected a grip from 0.05 to 2"},
      {R"({"name": "S", "grip": "wet"})", "/surfaces/0/grip: expected a grip"},
      {R"({"name": "S", "resistance": -0.1})", "/surfaces/0/resistance: expected a rolling resistance from 0 to 1"},
      {R"({"name": "S", "drag": 1})", "/surfaces/0/drag: unknown key 'drag' in a surface"},
      {R"({"grip": 1})", "/surfaces/0/name: expected the surface's name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    TempFolder dir;
    // Fine names no surface and is valid by itself, so only the bad surface can keep it out of the
    // library.
    std::ofstream(dir.path / "assets.json") << R"({"surfaces": [)" << c.surface << R"(], "materials": [{"name": "Fine"}]})";
    AssetLibrary assets;
    auto error = assets.loadManifest(dir.path / "assets.json");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    EXPECT_EQ(assets.material("Fine"), nullptr);
  }
}

}  // namespace
}  // namespace terminus::test
