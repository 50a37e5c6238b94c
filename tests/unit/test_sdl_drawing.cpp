// The windowed backend's drawing arithmetic, without a GPU: where the view puts things,
// the shapes' meshes, the text decoder, and which files content may name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "backends/sdl/content_file.h"
#include "backends/sdl/font.h"
#include "backends/sdl/shape_mesh.h"
#include "backends/sdl/view_math.h"
#include "platform/static_geometry.h"

namespace fs = std::filesystem;

namespace terminus::test {
namespace {

/// Where a world point lands: normalised device coordinates, and whether it is in front.
struct Projected {
  float x, y, z;
  bool inFront;
};
Projected project(const sdl::Mat4& m, Vec3 p) {
  float clip[4];
  m.apply(p, clip);
  return {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3], clip[3] > 0};
}

TEST(SdlView, TheCameraSeesAlongItsForwardWithRightOnTheRightAndUpUp) {
  struct Case {
    const char* what;
    Vec3 eye, euler, point;
    float x, y;  // expected sign of the screen position (-1, 0, 1)
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, 0, 0},
      {"world +X is right", {0, 0, 0}, {0, 0, 0}, {3, 0, 10}, 1, 0},
      {"world +Y is up", {0, 0, 0}, {0, 0, 0}, {0, 3, 10}, 0, 1},
      {"turned to face +X (yaw 90): +Z is on the left", {0, 0, 0}, {0, 90, 0}, {10, 0, 3}, -1, 0},
      {"pitched down 30: a point below the eye line ahead is on screen", {0, 10, 0}, {30, 0, 0}, {0, 0, 17.32f}, 0, 0},
      {"moved eye", {5, 2, -10}, {0, 0, 0}, {5, 2, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sdl::Mat4 vp = sdl::perspective(60, 16.0f / 9, 0.3f, 1000) * sdl::viewMatrix(c.eye, Quat::fromEuler(c.euler));
    Projected p = project(vp, c.point);
    EXPECT_TRUE(p.inFront);
    auto sign = [](float v) { return std::fabs(v) < 1e-3f ? 0.0f : (v > 0 ? 1.0f : -1.0f); };
    EXPECT_EQ(sign(p.x), c.x);
    EXPECT_EQ(sign(p.y), c.y);
    EXPECT_GT(p.z, -1);
    EXPECT_LT(p.z, 1);
  }
  sdl::Mat4 vp = sdl::perspective(60, 1, 0.3f, 1000) * sdl::viewMatrix({}, Quat{});
  EXPECT_FALSE(project(vp, {0, 0, -5}).inFront) << "behind the camera";
  // The vertical field of view: a point at the top edge of a 90 degree view is at y = 1.
  sdl::Mat4 wide = sdl::perspective(90, 1, 0.3f, 1000) * sdl::viewMatrix({}, Quat{});
  EXPECT_NEAR(project(wide, {0, 10, 10}).y, 1, 1e-5);
}

TEST(SdlView, ModelAndNormalMatricesPlaceScaledTurnedShapes) {
  Quat yaw = Quat::fromEuler({0, 90, 0});
  sdl::Mat4 m = sdl::modelMatrix({1, 2, 3}, yaw, {2, 4, 6});
  float out[4];
  m.apply({0.5f, 0, 0}, out);  // the +X face's middle of a unit box, scaled by 2 to x = 1
  Vec3 expected = Vec3{1, 2, 3} + yaw * Vec3{1, 0, 0};
  EXPECT_NEAR(out[0], expected.x, 1e-5);
  EXPECT_NEAR(out[1], expected.y, 1e-5);
  EXPECT_NEAR(out[2], expected.z, 1e-5);
  EXPECT_FLOAT_EQ(out[3], 1);
  // A squashed sphere's normal at 45 degrees leans toward the flat axis, as the surface does.
  sdl::Mat3 n = sdl::normalMatrix(Quat{}, {1, 0.5f, 1});
  Vec3 leaned{n.m[0] * 0.7071f + n.m[3] * 0.7071f, n.m[1] * 0.7071f + n.m[4] * 0.7071f, 0};
  EXPECT_GT(leaned.y, leaned.x);
  sdl::Mat3 flat = sdl::normalMatrix(Quat{}, {1, 0, 1});  // a plane's unused axis
  for (float v : flat.m) EXPECT_TRUE(std::isfinite(v));
}

TEST(SdlMesh, UnitShapesAreClosedAroundTheOriginWithOutwardNormals) {
  for (Shape s : {Shape::Box, Shape::Plane, Shape::Sphere, Shape::Cylinder}) {
    SCOPED_TRACE(int(s));
    sdl::MeshData m = sdl::unitShapeMesh(s);
    ASSERT_GT(m.indices.size(), 0u);
    EXPECT_EQ(m.indices.size() % 3, 0u);
    for (uint32_t i : m.indices) ASSERT_LT(i, uint32_t(m.vertexCount()));
    for (int v = 0; v < m.vertexCount(); ++v) {
      const float* f = &m.vertices[size_t(v) * sdl::MeshData::kFloatsPerVertex];
      Vec3 p{f[0], f[1], f[2]}, n{f[3], f[4], f[5]};
      EXPECT_NEAR(length(n), 1, 1e-4);
      for (float c : {p.x, p.y, p.z}) EXPECT_LE(std::fabs(c), 0.5f + 1e-5f);
      if (s != Shape::Plane) {
        EXPECT_GE(dot(n, p), -1e-5) << "normal points inward at vertex " << v;
      }
    }
  }
}

TEST(SdlMesh, AHeightFieldMeshFollowsTheGroundTheWheelsMeet) {
  HeightField f;
  f.columns = 3;
  f.rows = 2;
  f.cellSize = 2;
  f.heights = {0, 1, 2, 3, 4, 5};
  sdl::MeshData m = sdl::heightFieldMesh(f);
  ASSERT_EQ(m.vertexCount(), 6);
  EXPECT_EQ(m.indices.size(), 2u * 2u * 3u);
  for (int v = 0; v < m.vertexCount(); ++v) {
    const float* p = &m.vertices[size_t(v) * sdl::MeshData::kFloatsPerVertex];
    EXPECT_NEAR(p[1], f.heightAt(p[0], p[2]), 1e-5) << "vertex " << v;
    EXPECT_GT(p[4], 0) << "normals point up out of the ground";
  }
  f.heights = {0, 1, 2};  // too few samples
  EXPECT_EQ(sdl::heightFieldMesh(f).vertexCount(), 0);
}

TEST(SdlText, Utf8DecodesAndMalformedBytesNeverOverrun) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<uint32_t> codepoints;
  };
  const Case cases[] = {
      {"ASCII", "Ab", {'A', 'b'}},
      {"two, three and four bytes", "\xC3\xA9\xE2\x80\x94\xF0\x9F\x9A\x8C", {0xE9, 0x2014, 0x1F68C}},
      {"a lone continuation byte", "\x80x", {0xFFFD, 'x'}},
      {"a lead byte cut off at the end", "a\xE2\x80", {'a', 0xFFFD, 0xFFFD}},
      {"a lead byte followed by ASCII", "\xC3z", {0xFFFD, 'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> got;
    for (size_t i = 0; i < c.text.size();) got.push_back(sdl::nextCodepoint(c.text, i));
    EXPECT_EQ(got, c.codepoints);
  }
}

TEST(SdlText, LinesStackAndUnknownCharactersStillTakeASpace) {
  std::string error;
  auto font = sdl::Font::findDefault(fs::path("no-content"), error);
  if (!font) GTEST_SKIP() << error;
  sdl::Font::Atlas& atlas = font->atlasFor(24);
  float w1 = 0, h1 = 0, w2 = 0, h2 = 0, wq = 0, hq = 0;
  font->measure(atlas, "Harbour", 24, w1, h1);
  font->measure(atlas, "Harbour\nStreet", 24, w2, h2);
  EXPECT_NEAR(h2, 2 * h1, 1e-3);
  EXPECT_GE(w2, w1);
  font->measure(atlas, "\xE4\xB8\xAD", 24, wq, hq);  // not in the font's baked ranges: shown as '?'
  EXPECT_GT(wq, 0);
  std::vector<sdl::Font::Quad> quads;
  font->layout(atlas, "A B", 48, 10, 20, quads);  // drawn twice the baked size
  ASSERT_EQ(quads.size(), 2u) << "a space draws nothing";
  EXPECT_GE(quads[0].y0, 20) << "text hangs below its top";
  EXPECT_LT(quads[0].x1, quads[1].x0);
}

TEST(SdlContentFile, ContentNamesOnlyFilesInsideTheContentFolder) {
  std::string pattern = (fs::temp_directory_path() / "terminus-content-test-XXXXXX").string();
  fs::path root = mkdtemp(pattern.data());
  fs::create_directories(root / "content" / "audio");
  fs::create_directories(root / "secrets");
  fs::create_symlink(root / "secrets", root / "content" / "linked");
  struct Case {
    std::string name;
    bool allowed;
  };
  const Case cases[] = {
      {"audio/horn.wav", true},        {"audio/../audio/horn.wav", true}, {"../secrets/key", false},
      {"audio/../../secrets/key", false}, {"/etc/passwd", false},         {"linked/key", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto p = sdl::contentFile(root / "content", c.name, why);
    EXPECT_EQ(p.has_value(), c.allowed) << why;
    if (!c.allowed) {
      EXPECT_FALSE(why.empty());
    }
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace terminus::test
