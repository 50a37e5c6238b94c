// The windowed backend's drawing arithmetic, without a GPU: where the view puts things,
// the shapes' meshes, the text decoder, and which files content may name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "backends/sdl/content_file.h"
#include "backends/sdl/draw_batches.h"
#include "backends/sdl/font.h"
#include "backends/sdl/road_mesh.h"
#include "backends/sdl/screenshot.h"
#include "backends/sdl/shadow_fit.h"
#include "backends/sdl/shape_mesh.h"
#include "backends/sdl/view_math.h"
#include "platform/static_geometry.h"
#include "temp_folder.h"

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

/// Each triangle's winding (counter-clockwise about its normal by the right-hand rule, as
/// the renderer's culling expects) agrees with its vertices' normals.
void expectWindingFollowsNormals(const sdl::MeshData& m) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Vec3 a = m.position(int(m.indices[t])), b = m.position(int(m.indices[t + 1])), c = m.position(int(m.indices[t + 2]));
    Vec3 face = cross(b - a, c - a);
    if (length(face) < 1e-7f) continue;  // a capsule's poles
    Vec3 n = m.normal(int(m.indices[t])) + m.normal(int(m.indices[t + 1])) + m.normal(int(m.indices[t + 2]));
    ASSERT_GT(dot(face, n), 0) << "triangle " << t / 3 << " faces against its normals";
  }
}

TEST(SdlMesh, ShapesFillTheirBoxWithOutwardNormalsAndTrianglesFacingOut) {
  struct Case {
    const char* what;
    sdl::MeshData mesh;
    Vec3 extent;  // half the box the shape fills
  };
  const Case cases[] = {
      {"box", sdl::unitShapeMesh(Shape::Box), {0.5f, 0.5f, 0.5f}},
      {"plane", sdl::unitShapeMesh(Shape::Plane), {0.5f, 0, 0.5f}},
      {"sphere", sdl::unitShapeMesh(Shape::Sphere), {0.5f, 0.5f, 0.5f}},
      {"cylinder", sdl::unitShapeMesh(Shape::Cylinder), {0.5f, 0.5f, 0.5f}},
      {"cone", sdl::unitShapeMesh(Shape::Cone), {0.5f, 0.5f, 0.5f}},
      {"wedge", sdl::unitShapeMesh(Shape::Wedge), {0.5f, 0.5f, 0.5f}},
      {"capsule three diameters tall", sdl::capsuleMesh(3), {0.5f, 1.5f, 0.5f}},
      {"capsule shorter than wide is a sphere", sdl::capsuleMesh(0.4f), {0.5f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const sdl::MeshData& m = c.mesh;
    ASSERT_GT(m.indices.size(), 0u);
    EXPECT_EQ(m.indices.size() % 3, 0u);
    for (uint32_t i : m.indices) ASSERT_LT(i, uint32_t(m.vertexCount()));
    Vec3 reach{};
    for (int v = 0; v < m.vertexCount(); ++v) {
      Vec3 p = m.position(v), n = m.normal(v);
      EXPECT_NEAR(length(n), 1, 1e-4);
      EXPECT_EQ(m.colour(v), (Vec3{1, 1, 1})) << "shapes take their colour from their renderer";
      reach = {std::max(reach.x, std::fabs(p.x)), std::max(reach.y, std::fabs(p.y)), std::max(reach.z, std::fabs(p.z))};
      if (std::string(c.what) != "plane") {
        EXPECT_GE(dot(n, p), -1e-5) << "normal points inward at vertex " << v;
      }
    }
    EXPECT_NEAR(reach.x, c.extent.x, 1e-4);
    EXPECT_NEAR(reach.y, c.extent.y, 1e-4);
    EXPECT_NEAR(reach.z, c.extent.z, 1e-4);
    expectWindingFollowsNormals(m);
  }
  // The wedge rises along +z: nothing at its -z end stands above its floor.
  sdl::MeshData wedge = sdl::unitShapeMesh(Shape::Wedge);
  for (int v = 0; v < wedge.vertexCount(); ++v)
    if (wedge.position(v).z < -0.49f) {
      EXPECT_LT(wedge.position(v).y, -0.49f) << "vertex " << v;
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
  expectWindingFollowsNormals(m);
  // Each cell is split as the physics splits it: both its triangles hold the corners (c+1, r)
  // and (c, r+1), so a ridge across the diagonal is drawn where the wheels meet it.
  for (size_t t = 0; t < m.indices.size() / 3; ++t) {
    const uint32_t c = uint32_t(t / 2), right = c + 1, up = c + uint32_t(f.columns);
    const uint32_t* tri = &m.indices[t * 3];
    EXPECT_TRUE(std::count(tri, tri + 3, right) == 1 && std::count(tri, tri + 3, up) == 1) << "triangle " << t;
  }
  f.heights = {0, 1, 2};  // too few samples
  EXPECT_EQ(sdl::heightFieldMesh(f).vertexCount(), 0);
}

/// The road's vertices of one colour.
std::vector<Vec3> verticesIn(const sdl::MeshData& m, Vec3 colour) {
  std::vector<Vec3> out;
  for (int v = 0; v < m.vertexCount(); ++v)
    if (distance(m.colour(v), colour) < 1e-4f) out.push_back(m.position(v));
  return out;
}

TEST(SdlRoad, TheStripKeepsItsWidthRoundBendsWithKerbsAndAContinuousDashedLine) {
  sdl::RoadLook look;
  look.width = 8;
  // Straight 20 m north, then a right-angle bend 20 m east.
  std::vector<Vec3> line = {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}};
  sdl::MeshData m = sdl::roadMesh(line, false, look);
  expectWindingFollowsNormals(m);
  for (int v = 0; v < m.vertexCount(); ++v) ASSERT_GT(m.normal(v).y, -0.01f) << "nothing faces down";

  // The surface: every corner is half the width off the line (the mitre at the bend
  // reaches further, along the diagonal).
  auto surface = verticesIn(m, look.surface);
  ASSERT_FALSE(surface.empty());
  for (Vec3 p : surface) {
    float off = std::min(std::fabs(p.x), std::fabs(p.z - 20));
    bool bend = std::fabs(std::fabs(p.x) - 4) < 1e-3f && std::fabs(std::fabs(p.z - 20) - 4) < 1e-3f;
    EXPECT_TRUE(bend || std::fabs(off - 4) < 1e-3f) << p.x << " " << p.z;
    EXPECT_NEAR(p.y, 0, 1e-5);
  }
  // Kerbs stand on both sides, above the surface and beyond its edge.
  auto kerbs = verticesIn(m, look.kerb);
  ASSERT_FALSE(kerbs.empty());
  float highest = 0;
  for (Vec3 p : kerbs) highest = std::max(highest, p.y);
  EXPECT_NEAR(highest, sdl::kKerbHeight, 1e-5);
  // Dashes: kDashLength of paint every kDashLength + kDashGap, running on round the bend
  // (the one from 14 m to 17 m of the first leg; 21 m to 24 m is the first of the second).
  auto paint = verticesIn(m, look.line);
  ASSERT_FALSE(paint.empty());
  float firstLegEnds = 0, secondLegStarts = 99;
  for (Vec3 p : paint) {
    EXPECT_NEAR(p.y, sdl::kLineLift, 1e-5);
    if (std::fabs(p.x) < 0.1f) firstLegEnds = std::max(firstLegEnds, p.z);
    if (p.z > 19.9f) secondLegStarts = std::min(secondLegStarts, p.x);
  }
  EXPECT_NEAR(firstLegEnds, 17, 1e-3) << "the third dash of the first leg ends 17 m along";
  EXPECT_NEAR(secondLegStarts, 1, 1e-3) << "the next dash starts 21 m along the line, 1 m after the bend";

  // Without kerbs or a line, only the surface; a closed line joins its ends; too few
  // points give nothing.
  sdl::RoadLook plain = look;
  plain.kerbWidth = 0;
  plain.centreLine = false;
  sdl::MeshData bare = sdl::roadMesh(line, false, plain);
  EXPECT_EQ(verticesIn(bare, plain.surface).size(), size_t(bare.vertexCount()));
  EXPECT_EQ(bare.indices.size(), 2u * 6u) << "two quads";
  EXPECT_EQ(sdl::roadMesh(line, true, plain).indices.size(), 3u * 6u) << "a circuit of three legs";
  EXPECT_EQ(sdl::roadMesh({{0, 0, 0}, {0, 0, 0.0001f}}, false, look).vertexCount(), 0);
}

TEST(SdlBatches, OneDrawPerMeshHoweverManyPropsAndWhatTheCameraCannotSeeIsLeftOut) {
  sdl::Mat4 vp = sdl::perspective(60, 16.0f / 9, 0.3f, 500) * sdl::viewMatrix({0, 2, 0}, Quat{});
  sdl::Frustum view = sdl::Frustum::of(vp);
  EXPECT_TRUE(view.seesSphere({0, 2, 50}, 1));
  EXPECT_FALSE(view.seesSphere({0, 2, -50}, 1)) << "behind";
  EXPECT_FALSE(view.seesSphere({0, 2, 600}, 1)) << "beyond the far clip";
  EXPECT_TRUE(view.seesSphere({0, 2, -1}, 2)) << "reaching in past the near clip";
  EXPECT_FALSE(view.seesSphere({200, 2, 50}, 1)) << "off to the side";

  sdl::FrameBatches batches;
  for (int props : {10, 1000}) {
    SCOPED_TRACE(std::to_string(props) + " props of each mesh");
    batches.begin(view, nullptr, {0, 2, 0});
    for (int i = 0; i < props; ++i) {
      Vec3 at{float(i % 20) - 10, 0, 10 + float(i / 20)};
      batches.add(0, sdl::makeInstance({at, Quat{}}, {1, 1, 1}, Color{}), at, 0.9f, true);
      batches.add(3, sdl::makeInstance({at, Quat{}}, {1, 1, 1}, Color{0.5f, 0.5f, 0.5f, 1}), at, 0.9f, true);
      Vec3 behind{at.x, 0, -at.z};
      batches.add(0, sdl::makeInstance({behind, Quat{}}, {1, 1, 1}, Color{}), behind, 0.9f, true);
    }
    batches.finish();
    ASSERT_EQ(batches.opaque().size(), 2u) << "one draw per mesh";
    EXPECT_EQ(batches.opaque()[0].mesh, 0u);
    EXPECT_EQ(batches.opaque()[0].count, uint32_t(props)) << "the ones behind the camera are culled";
    EXPECT_EQ(batches.opaque()[1].count, uint32_t(props));
    EXPECT_EQ(batches.added(), uint32_t(3 * props));
    EXPECT_EQ(batches.seen(), uint32_t(2 * props));
  }

  // See-through things come farthest first, neighbours of one mesh in one draw; a
  // mirrored instance (a negative scale) has a draw of its own; alpha 0 is not drawn.
  batches.begin(view, nullptr, {0, 2, 0});
  Color glass{1, 1, 1, 0.5f};
  for (float z : {20.0f, 60.0f, 40.0f}) batches.add(5, sdl::makeInstance({{0, 0, z}, Quat{}}, {1, 1, 1}, glass), {0, 0, z}, 1, false);
  batches.add(2, sdl::makeInstance({{0, 0, 30}, Quat{}}, {1, 1, 1}, glass), {0, 0, 30}, 1, false);
  batches.add(0, sdl::makeInstance({{0, 0, 30}, Quat{}}, {-1, 1, 1}, Color{}), {0, 0, 30}, 1, false);
  batches.add(0, sdl::makeInstance({{0, 0, 30}, Quat{}}, {1, 1, 1}, Color{1, 1, 1, 0}), {0, 0, 30}, 1, false);
  batches.finish();
  ASSERT_EQ(batches.blended().size(), 3u);
  EXPECT_EQ(batches.blended()[0].mesh, 5u);
  EXPECT_EQ(batches.blended()[0].count, 2u) << "60 m and 40 m";
  EXPECT_EQ(batches.blended()[1].mesh, 2u);
  EXPECT_EQ(batches.blended()[2].mesh, 5u);
  EXPECT_FLOAT_EQ(batches.instances()[batches.blended()[0].first].rows[11], 60);
  ASSERT_EQ(batches.opaque().size(), 1u);
  EXPECT_TRUE(batches.opaque()[0].mirrored);
  EXPECT_EQ(batches.opaque()[0].count, 1u);
}

TEST(SdlShadows, TheMapHoldsTheViewWithinItsDistanceAndMovesInWholeTexels) {
  const Vec3 towardSun = normalize(Vec3{-0.45f, 0.78f, -0.42f});
  const int mapSize = 1024;
  for (Vec3 euler : {Vec3{10, 0, 0}, Vec3{25, 130, 0}, Vec3{-5, 250, 0}}) {
    SCOPED_TRACE(std::to_string(euler.y) + " degrees of heading");
    sdl::ShadowCamera cam{{3, 4, -7}, Quat::fromEuler(euler), 60, 16.0f / 9, 0.3f};
    sdl::ShadowFit fit = sdl::fitShadow(cam, 50, towardSun, mapSize, 60);
    EXPECT_NEAR(fit.texelMetres, 2 * fit.radius / float(mapSize), 1e-5);
    // Points all over the view slice, near and far, land inside the map.
    const float tanY = std::tan(30 * kDegToRad), tanX = tanY * cam.aspect;
    for (float d : {0.3f, 10.0f, 50.0f})
      for (float sx : {-1.0f, 0.0f, 1.0f})
        for (float sy : {-1.0f, 0.0f, 1.0f}) {
          Vec3 world = cam.eye + cam.rotation * Vec3{sx * tanX * d, sy * tanY * d, d};
          Projected p = project(fit.viewProjection, world);
          EXPECT_LE(std::fabs(p.x), 1.0001f);
          EXPECT_LE(std::fabs(p.y), 1.0001f);
          EXPECT_GT(p.z, -1);
          EXPECT_LT(p.z, 1);
        }
    // A caster 40 m up the sunlight from the view is still caught.
    Projected high = project(fit.viewProjection, cam.eye + cam.rotation * Vec3{0, 0, 20} + towardSun * 40);
    EXPECT_GT(high.z, -1);
  }
  // Moving the eye a little moves the map by whole texels: a fixed point's place in the
  // map shifts by whole texels or not at all, so shadow edges do not crawl.
  Vec3 fixed{5, 0, 20};
  Projected first{};
  for (int step = 0; step < 12; ++step) {
    sdl::ShadowCamera cam{{0.037f * float(step), 2, 0.051f * float(step)}, Quat::fromEuler({10, 0, 0}), 60, 1.5f, 0.3f};
    sdl::ShadowFit fit = sdl::fitShadow(cam, 50, towardSun, mapSize, 60);
    Projected p = project(fit.viewProjection, fixed);
    if (step == 0) first = p;
    float texelsX = (p.x - first.x) * 0.5f * float(mapSize), texelsY = (p.y - first.y) * 0.5f * float(mapSize);
    EXPECT_NEAR(texelsX, std::round(texelsX), 0.02f) << "step " << step;
    EXPECT_NEAR(texelsY, std::round(texelsY), 0.02f) << "step " << step;
  }
}

TEST(SdlScreenshot, NamesCarryTheTimeAndNeverTakeAnExistingFile) {
  TempFolder dir;
  std::tm when{};
  when.tm_year = 2024 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 7;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 3;
  when.tm_isdst = -1;
  std::time_t t = std::mktime(&when);
  fs::path first = sdl::newScreenshotPath(dir.path, t);
  EXPECT_EQ(first.filename(), "terminus-20240307-090503.png");
  std::ofstream(first) << "taken";
  fs::path second = sdl::newScreenshotPath(dir.path, t);
  EXPECT_EQ(second.filename(), "terminus-20240307-090503-2.png");
  std::ofstream(second) << "taken";
  EXPECT_EQ(sdl::newScreenshotPath(dir.path, t).filename(), "terminus-20240307-090503-3.png");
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
