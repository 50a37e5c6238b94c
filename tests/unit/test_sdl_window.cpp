// The windowed game as a player (or CI) starts it: the terminus executable run with SDL's
// off-screen video driver, its screenshot read back and looked at, and the ways it refuses
// to run checked by exit code and message.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "tone_wav.h"

namespace fs = std::filesystem;

namespace terminus::test {
namespace {

const fs::path kStreet = fs::path(TERMINUS_TEST_FIXTURES) / "window";
constexpr const char* kOffscreen = "SDL_VIDEODRIVER=offscreen";


std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

struct RunResult {
  int exitCode = -1;
  std::string err;
};

/// Runs terminus windowed with no display but SDL's off-screen one. Under the sanitizers the
/// leak check stays on: the sanitize preset points LeakSanitizer at tests/lsan-gl.supp,
/// which suppresses what the GL driver itself leaks, and nothing else.
RunResult runWindowed(const TempFolder& dir, const std::string& args, const std::string& env = "SDL_VIDEODRIVER=offscreen") {
  fs::path runtime = dir.path / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " + env + " XDG_RUNTIME_DIR=" +
                    quoted(runtime) + " XDG_CONFIG_HOME=" + quoted(dir.path / "config") + " '" TERMINUS_BINARY "' --profile " +
                    quoted(dir.path / "profile") + " " + args + " >/dev/null 2>" + quoted(dir.path / "stderr.txt");
  int status = std::system(cmd.c_str());
  RunResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(dir.path / "stderr.txt");
  std::stringstream all;
  all << in.rdbuf();
  r.err = all.str();
  return r;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;

  static Picture read(const fs::path& file) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 3);
    if (data) p.rgb.assign(data, data + size_t(p.width) * size_t(p.height) * 3);
    stbi_image_free(data);
    return p;
  }
  struct Rgb {
    int r, g, b;
  };
  Rgb at(int x, int y) const {
    const unsigned char* px = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    return {px[0], px[1], px[2]};
  }
  /// Whether any pixel in the rectangle satisfies `test`.
  bool anyIn(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& test) const {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (test(at(x, y))) return true;
    return false;
  }
};

/// The street fixture copied with the files it names: the chime, and the image its badge
/// sprite shows (magenta in a white frame).
fs::path streetContent(const TempFolder& dir) {
  fs::path content = dir.path / "content";
  fs::copy(kStreet, content, fs::copy_options::recursive);
  fs::create_directories(content / "audio");
  writeTone(content / "audio" / "chime.wav", 0.5);
  fs::create_directories(content / "images");
  const int w = 96, h = 48;
  std::vector<unsigned char> rgba(size_t(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool frame = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
      unsigned char* p = rgba.data() + size_t((y * w + x) * 4);
      p[0] = frame ? 255 : 220, p[1] = frame ? 255 : 20, p[2] = frame ? 255 : 160, p[3] = 255;
    }
  stbi_write_png((content / "images" / "badge.png").string().c_str(), w, h, 4, rgba.data(), w * 4);
  return content;
}

TEST(SdlWindow, TheStreetRendersWithEveryKindOfThingInItsPlace) {
  TempFolder dir;
  fs::path content = streetContent(dir);
  fs::path shot = dir.path / "street.png", heard = dir.path / "heard.raw";
  RunResult r = runWindowed(dir, "--content " + quoted(content) + " --screenshot " + quoted(shot) + " --frames 2",
                            std::string(kOffscreen) + " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + quoted(heard));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;

  // The looping chime was started by its source and reached the sound device.
  std::ifstream raw(heard, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  int loudest = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t sample;
    std::memcpy(&sample, &bytes[i], 2);
    loudest = std::max(loudest, std::abs(int(sample)));
  }
  EXPECT_GT(loudest, 3000) << bytes.size() << " bytes of sound written";

  Picture p = Picture::read(shot);
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);

  auto near = [](Picture::Rgb c, int r, int g, int b) {
    return std::abs(c.r - r) <= 2 && std::abs(c.g - g) <= 2 && std::abs(c.b - b) <= 2;
  };
  // The sky material SkyDay (0.53, 0.75, 0.95), exactly, where nothing stands.
  EXPECT_TRUE(near(p.at(640, 4), 135, 191, 242));
  struct Seen {
    const char* what;
    int x0, y0, x1, y1;
    std::function<bool(Picture::Rgb)> test;
  };
  const Seen seen[] = {
      // The world as the camera sees it: -X on the left, +X on the right.
      {"the yellow bus, left of the middle", 480, 240, 640, 420, [](auto c) { return c.r > 150 && c.g > 110 && c.b < 70; }},
      {"the blue stop sign, right of the middle", 700, 230, 900, 340, [](auto c) { return c.b > c.r + 80 && c.b > c.g + 40; }},
      {"the grey road, from collider geometry", 600, 600, 680, 700,
       [](auto c) { return std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 16 && c.r > 70 && c.r < 170; }},
      {"the height field's green slopes", 0, 300, 250, 700, [](auto c) { return c.g > c.r + 25 && c.g > c.b + 25; }},
      {"the title's white text", 40, 28, 460, 80, [](auto c) { return c.r > 235 && c.g > 235 && c.b > 235; }},
      {"the badge image, magenta", 44, 604, 132, 644, [](auto c) { return c.r > 200 && c.g < 50 && c.b > 140; }},
      {"the live button's blue face", 1002, 622, 1238, 628, [](auto c) { return c.b > c.r + 60; }},
      {"the live button's white caption", 1004, 624, 1236, 680, [](auto c) { return c.r > 235 && c.g > 235 && c.b > 235; }},
      {"the locked button's dimmed caption", 1004, 544, 1236, 600, [](auto c) { return c.r > 150 && c.g > 150 && c.b > 150; }},
  };
  for (const Seen& s : seen) EXPECT_TRUE(p.anyIn(s.x0, s.y0, s.x1, s.y1, s.test)) << s.what;
  // Dimmed: neither the live face's blue nor a full-strength caption.
  EXPECT_FALSE(p.anyIn(1002, 542, 1238, 598, [](auto c) { return c.b > c.r + 60 || (c.r > 225 && c.g > 225 && c.b > 225); }))
      << "the locked button is drawn as if it were live";
}

/// What the stop-camera fixture shows, as regions of the 1280 x 720 picture that must hold
/// (or must not hold) a pixel of a colour.
struct Seen {
  const char* what;
  int x0, y0, x1, y1;
  std::function<bool(Picture::Rgb)> test;
  bool present = true;
};

bool violet(Picture::Rgb c) { return c.b > c.g + 70 && c.r > c.g + 20; }

void expectSeen(const Picture& p, const std::vector<Seen>& seen) {
  for (const Seen& s : seen) EXPECT_EQ(p.anyIn(s.x0, s.y0, s.x1, s.y1, s.test), s.present) << s.what;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(SdlWindow, TheHighestPriorityCameraRendersAndGivesTheViewBackWhenItGoes) {
  // The demo bus stands 1.5 s (90 frames) at its first stop with its doors object shown,
  // and on it the stop camera (priority 5) outranks the driving camera (priority 0, which
  // comes first in scene order and stays active throughout). After the stop the driving
  // camera's view is back, with the road, the new shapes and the world sprites on it, on
  // an OpenGL ES context and on desktop OpenGL 3.3 core alike.
  const std::vector<Seen> driving = {
      {"the flat sky, exactly", 636, 0, 644, 8, [](auto c) { return c.r == 135 && c.g == 191 && c.b == 242; }},
      {"the red capsule", 465, 290, 510, 360, [](auto c) { return c.r > 150 && c.g < 50 && c.b < 50; }},
      {"the orange cone", 600, 300, 640, 350, [](auto c) { return c.r > 200 && c.g > 100 && c.g < 170 && c.b < 60; }},
      {"the cyan wedge", 735, 310, 810, 370, [](auto c) { return c.r < 80 && c.g > 170 && c.b > 170; }},
      {"the road's asphalt", 300, 600, 600, 700, [](auto c) { return c.r > 60 && c.r < 110 && std::abs(c.r - c.b) < 12; }},
      {"the road's centre line", 630, 600, 650, 630, [](auto c) { return c.r > 220 && c.g > 220 && c.b > 200; }},
      {"the green world sprite where it stands", 595, 172, 685, 202,
       [](auto c) { return c.g > 170 && c.r < 80 && c.b < 90; }},
      {"the sprite that is not visible", 400, 150, 560, 230, [](auto c) { return c.r > c.g + 60 && c.b > c.g + 60; },
       false},
      {"the stop camera's wall", 0, 0, 1280, 720, violet, false},
  };
  const std::vector<Seen> atTheStop = {
      {"the stop camera's violet wall, all over the middle", 200, 100, 1080, 500, [](auto c) { return !violet(c); },
       false},
      {"the driving view's sprite", 0, 0, 1280, 720, [](auto c) { return c.g > 170 && c.r < 80 && c.b < 90; }, false},
  };
  struct Case {
    const char* what;
    int frames;
    std::string env;
    bool es;
    const std::vector<Seen>& seen;
  };
  const Case cases[] = {
      {"at the stop, OpenGL ES", 30, kOffscreen, true, atTheStop},
      {"driving again, OpenGL ES", 150, kOffscreen, true, driving},
      {"driving again, OpenGL 3.3 core", 150, std::string(kOffscreen) + " MESA_GLES_VERSION_OVERRIDE=2.0", false, driving},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    fs::path content = streetContent(dir);
    fs::path shot = dir.path / "frame.png";
    RunResult r = runWindowed(dir, "--content " + quoted(content) + " --scene scenes/stop_camera.json --screenshot " +
                                       quoted(shot) + " --frames " + std::to_string(c.frames),
                              c.env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;
    std::string log = readFile(dir.path / "profile" / "terminus.log");
    EXPECT_EQ(log.find("WINDOW: OpenGL ES") != std::string::npos, c.es) << log;
    Picture p = Picture::read(shot);
    ASSERT_EQ(p.width, 1280);
    expectSeen(p, c.seen);
  }
}

TEST(SdlWindow, LampsShineWhenTheyShould) {
  // The lamps fixture's car accelerates away from its camera (its brake lights dark), then
  // stands at its path's end on its brakes (lit); the street lamp's head glows only under
  // the evening sky, whose lamps are lit.
  auto brakeLit = [](auto c) { return c.r > 220 && c.g < 70 && c.b < 60; };
  auto lampLit = [](auto c) { return c.r > 235 && c.g > 220 && c.b > 140; };
  const Seen tail{"a brake light shining", 530, 440, 750, 505, brakeLit};
  const Seen head{"the street lamp's head shining", 780, 260, 870, 310, lampLit};
  auto absent = [](Seen s) {
    s.present = false;
    return s;
  };
  struct Case {
    const char* what;
    const char* sky;
    int frames;
    std::vector<Seen> seen;
  };
  const Case cases[] = {
      {"driving off at noon", "SkyNoon", 30, {absent(tail), absent(head)}},
      {"standing on its brakes at noon", "SkyNoon", 600, {tail, absent(head)}},
      {"driving off in the evening", "SkyEvening", 30, {absent(tail), head}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    fs::path content = streetContent(dir);
    std::string scene = readFile(content / "scenes" / "lamps.json");
    const std::string noon = "\"sky\": \"SkyNoon\"";
    ASSERT_NE(scene.find(noon), std::string::npos);
    scene.replace(scene.find(noon), noon.size(), std::string("\"sky\": \"") + c.sky + "\"");
    std::ofstream(content / "scenes" / "lamps.json") << scene;
    fs::path shot = dir.path / "frame.png";
    RunResult r = runWindowed(dir, "--content " + quoted(content) + " --scene scenes/lamps.json --screenshot " +
                                       quoted(shot) + " --frames " + std::to_string(c.frames));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p = Picture::read(shot);
    ASSERT_EQ(p.width, 1280);
    expectSeen(p, c.seen);
  }
}

TEST(SdlWindow, WheelsThrowDustOnDirtAndNotOnRoad) {
  // Five seconds after the dust fixture's two buses drove off, the one on dirt trails a tan
  // cloud and the one on asphalt none.
  auto dust = [](auto c) { return c.r > 120 && c.g > 95 && c.b > 60 && c.b < 160 && c.r - c.b > 35; };
  TempFolder dir;
  fs::path content = streetContent(dir);
  fs::path shot = dir.path / "frame.png";
  RunResult r = runWindowed(dir, "--content " + quoted(content) + " --scene scenes/dust.json --screenshot " +
                                     quoted(shot) + " --frames 300");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Picture p = Picture::read(shot);
  ASSERT_EQ(p.width, 1280);
  expectSeen(p, {{"dust behind the bus on dirt", 380, 260, 640, 400, dust},
                 {"dust on the asphalt side", 640, 180, 1280, 720, dust, false}});
}

TEST(SdlWindow, TheGameStartsItsFlowAndRefusesWhatItCannotRun) {
  struct Case {
    const char* what;
    std::string args;
    std::string env;
    int exitCode;
    std::vector<std::string> said;  // on stderr
    bool picture;
    std::string logged = {};        // in the log
    int width = 1280;               // of the picture; 0: the display's own size, not a window's
  };
  const Case cases[] = {
      {"the title screen when no flow is chosen", "--frames 2 --screenshot {dir}/shot.png", kOffscreen, 0, {}, true,
       "SCENE: loaded 'Title'"},
      {"the bus flow's first scene", "--build bus --frames 2 --screenshot {dir}/shot.png", kOffscreen, 0, {}, true,
       "SCENE: loaded 'BusMenu'"},
      {"the jeep flow's first scene", "--build jeep --frames 2 --screenshot {dir}/shot.png", kOffscreen, 0, {}, true,
       "SCENE: loaded 'JeepMainMenu'"},
      {"a window of another size", "--build bus --size 960x540 --frames 1 --screenshot {dir}/shot.png", kOffscreen, 0,
       {}, true, "960x540 pixels", 960},
      {"fullscreen", "--build bus --fullscreen --size 960x540 --frames 1 --screenshot {dir}/shot.png", kOffscreen, 0, {},
       true, "", 0},
      {"a size out of bounds", "--size 100x100 --frames 1", kOffscreen, 2, {"--size", "outside 640x360"}, false},
      {"a size not in decimal digits", "--size 0x500x300 --frames 1", kOffscreen, 2, {"--size", "decimal"}, false},
      {"no display", "--frames 2", "SDL_VIDEODRIVER=x11", 4, {"no display", "--headless"}, false},
      {"no GL 3.3 and no GLES 3.0", "--frames 2",
       std::string(kOffscreen) + " MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLES_VERSION_OVERRIDE=2.0", 4,
       {"no OpenGL ES 3.0 or OpenGL 3.3 context", "--headless"}, false},
      {"a screenshot with no window", "--headless --screenshot {dir}/shot.png", kOffscreen, 2, {"--screenshot"}, false},
      {"a screenshot that cannot be written", "--frames 1 --screenshot {dir}/no/such/folder/shot.png", kOffscreen, 1,
       {"cannot write", "shot.png"}, false},
      {"a scene that does not load", "--scene scenes/none.json --frames 1", kOffscreen, 3, {"none.json"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    std::string args = c.args;
    for (size_t at; (at = args.find("{dir}")) != std::string::npos;) args.replace(at, 5, dir.path.string());
    RunResult r = runWindowed(dir, args, c.env);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    for (const auto& words : c.said) EXPECT_NE(r.err.find(words), std::string::npos) << words << " in:\n" << r.err;
    EXPECT_EQ(fs::exists(dir.path / "shot.png"), c.picture);
    if (c.picture && c.width > 0) {
      EXPECT_EQ(Picture::read(dir.path / "shot.png").width, c.width);
    } else if (c.picture) {
      const int width = Picture::read(dir.path / "shot.png").width;
      EXPECT_TRUE(width != 960 && width != 1280) << width;
    }
    if (!c.logged.empty()) {
      EXPECT_NE(readFile(dir.path / "profile" / "terminus.log").find(c.logged), std::string::npos) << c.logged;
    }
    EXPECT_FALSE(fs::exists(dir.path / "no")) << "no folder is made for a screenshot";
  }
}

// A machine with no display, run as a player would start the game there: no SDL variables,
// no runtime folder. The game must neither play in a window nobody sees (SDL's off-screen
// driver serves only when SDL_VIDEODRIVER asks for it) nor let libraries write on stderr:
// what stderr holds is the game's own lines ("ERROR WINDOW: ...", "WARNING SOUND: ...").
TEST(SdlWindow, WithoutADisplayTheGameSaysSoInItsOwnWordsAndExitsFour) {
  struct Case {
    const char* what;
    const char* env;
    int exitCode;
    const char* said;  // nullptr: nothing in particular
  };
  const Case cases[] = {
      {"no display and nothing asked for", "", 4, "no display to open a window on"},
      {"the off-screen driver asked for by name", kOffscreen, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER " +
                      std::string(c.env) + " '" TERMINUS_BINARY "' --profile " +
                      quoted(dir.path / "profile") + " --frames 2 >/dev/null 2>" + quoted(dir.path / "stderr.txt");
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    std::ifstream in(dir.path / "stderr.txt");
    std::string all, line;
    while (std::getline(in, line)) {
      all += line + "\n";
      EXPECT_TRUE(line.rfind("ERROR ", 0) == 0 || line.rfind("WARNING ", 0) == 0) << "not the game's own: " << line;
    }
    if (c.said) {
      EXPECT_NE(all.find(c.said), std::string::npos) << all;
    }
  }
}

TEST(SdlWindow, TheBusLevelShowsItsClockAndTheWayToTheNextStop) {
  // The attract demo starts level 1 of the bus flow fixture; one second in, the level's
  // clock label (at 600, 20 on the canvas, 36 pixels) reads "01:30" over the sky, and the
  // guidance arrow points at the first stop from the top right.
  TempFolder dir;
  fs::path shot = dir.path / "level.png";
  RunResult r = runWindowed(dir, "demo --levels 1 --content " + quoted(fs::path(TERMINUS_TEST_FIXTURES) / "bus_flow") +
                                     " --screenshot " + quoted(shot) + " --frames 60");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Picture p = Picture::read(shot);
  ASSERT_EQ(p.width, 1280);
  // The background: the band beside the clock, where nothing of the UI stands.
  long sum[3] = {0, 0, 0}, n = 0;
  for (int y = 20; y < 64; ++y)
    for (int x = 320; x < 560; ++x, ++n) {
      Picture::Rgb c = p.at(x, y);
      sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
    }
  const Picture::Rgb background{int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
  auto differing = [&](int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Picture::Rgb c = p.at(x, y);
        count += std::abs(c.r - background.r) + std::abs(c.g - background.g) + std::abs(c.b - background.b) > 120;
      }
    return count;
  };
  EXPECT_LT(differing(320, 20, 560, 64), 20) << "the band beside the clock is background";
  EXPECT_GT(differing(600, 20, 720, 64), 300) << "the clock's digits stand out from the background";
  EXPECT_TRUE(p.anyIn(976, 96, 1046, 158, [](auto c) { return c.r > 220 && c.g > 160 && c.g < 225 && c.b < 90; }))
      << "the guidance arrow";
}

}  // namespace
}  // namespace terminus::test

namespace terminus::test {
namespace {

TEST(SdlWindow, TheCompletePanelSaysHowItWentAndTheFinishBannerLeavesWithIt) {
  // tests/fixtures/window/scenes/results.json: the jeep held at the finish raises its
  // banner; at 4 s the complete panel comes, and its results are written the same frame.
  auto shotAt = [](TempFolder& dir, int frames) {
    fs::path shot = dir.path / ("results" + std::to_string(frames) + ".png");
    RunResult r = runWindowed(dir, "--content " + quoted(kStreet) + " --scene scenes/results.json --screenshot " +
                                       quoted(shot) + " --frames " + std::to_string(frames));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Buttons with a plain face (no image) are no missing file. (Only the images' warnings:
    // a loaded machine may well see the physics budget's.)
    EXPECT_EQ(r.err.find("sprite image"), std::string::npos) << r.err;
    return Picture::read(shot);
  };
  auto amber = [](Picture::Rgb c) { return c.r > 220 && c.g > 170 && c.g < 225 && c.b < 110; };
  auto white = [](Picture::Rgb c) { return c.r > 225 && c.g > 225 && c.b > 225; };
  auto green = [](Picture::Rgb c) { return c.g > 150 && c.r < 110 && c.b < 130; };
  TempFolder dir;

  Picture before = shotAt(dir, 120);
  ASSERT_EQ(before.width, 1280);
  EXPECT_TRUE(before.anyIn(540, 396, 740, 426, amber)) << "the finish's banner, before the panel";
  EXPECT_TRUE(before.anyIn(976, 96, 1046, 158, amber)) << "the arrow, before the panel";

  Picture after = shotAt(dir, 300);
  ASSERT_EQ(after.width, 1280);
  EXPECT_FALSE(after.anyIn(340, 392, 940, 430, amber)) << "no banner over the panel";
  EXPECT_FALSE(after.anyIn(976, 96, 1256, 158, amber)) << "no arrow over the panel";
  // Where the banner's band crossed the panel's buttons, the buttons show in their own colour.
  EXPECT_FALSE(after.anyIn(270, 446, 330, 468, [&](auto c) { return !green(c); })) << "the Next button, uncovered";
  EXPECT_TRUE(after.anyIn(540, 306, 780, 342, white)) << "the time row";
  EXPECT_TRUE(after.anyIn(392, 362, 600, 398, amber)) << "this run's coins";
  EXPECT_TRUE(after.anyIn(690, 362, 860, 398, white)) << "the total";
}

}  // namespace
}  // namespace terminus::test

namespace terminus::test {
namespace {

// Jeep level 1 five seconds in, the jeep standing at the start: with a kept best run, its
// ghost is drawn ahead on the road, see-through (every pixel it changes moves toward the
// ghost's colour by no more than its share, the road showing through); without one, or
// with the ghost switched off in the settings, the picture is the plain level's. Each
// profile has driven the level once (the same coins saved); the plain one's ghost is gone.
// A replay in the window plays to its end and ends as it was recorded (exit 0), with its
// line over the scene; the game's own picture of the same scene has no such line.
TEST(SdlWindow, AReplayInTheWindowEndsInTheRecordedStateWithItsLineShown) {
  TempFolder dir;
  fs::path content = streetContent(dir);
  const fs::path run = dir.path / "run.rpl", shot = dir.path / "replay.png", game = dir.path / "game.png";
  RunResult recorded = runWindowed(dir, "--headless --content " + quoted(content) + " --frames 40 --record " + quoted(run));
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  RunResult played = runWindowed(dir, "replay " + quoted(run) + " --content " + quoted(content) + " --screenshot " + quoted(shot));
  ASSERT_EQ(played.exitCode, 0) << played.err;
  RunResult plain = runWindowed(dir, "--content " + quoted(content) + " --frames 40 --screenshot " + quoted(game));
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  // The line's text is a cyan nothing else on the screen is drawn in.
  auto cyan = [](Picture::Rgb c) { return c.r < 130 && c.g > 200 && c.b > 235; };
  const Picture replayed = Picture::read(shot), own = Picture::read(game);
  ASSERT_EQ(replayed.width, 1280);
  EXPECT_TRUE(replayed.anyIn(0, 0, 1280, 720, cyan)) << "the replay's line";
  EXPECT_FALSE(own.anyIn(0, 0, 1280, 720, cyan)) << "no replay, no line";
  // The scene under it is the one recorded: the yellow bus where the game shows it.
  auto yellow = [](Picture::Rgb c) { return c.r > 150 && c.g > 110 && c.b < 70; };
  EXPECT_TRUE(replayed.anyIn(480, 240, 640, 420, yellow));
}

TEST(SdlWindow, TheGhostDrivesSeeThroughAheadAndTheSettingTakesItAway) {
  TempFolder withGhost, noGhost, switchedOff;
  const std::string content = " --content " + quoted(TERMINUS_SOURCE_CONTENT);
  for (const TempFolder* dir : {&withGhost, &noGhost, &switchedOff}) {
    const std::string drive = "'" TERMINUS_BINARY "' drive --build jeep --level 1" + content + " --profile " +
                              quoted(dir->path / "profile") + " --record " + quoted(dir->path / "run.rpl") + " >/dev/null";
    ASSERT_EQ(std::system(drive.c_str()), 0);
  }
  ASSERT_TRUE(fs::remove(noGhost.path / "profile" / "ghosts" / "jeep_level1.ghost"));
  fs::create_directories(switchedOff.path / "config" / "terminus");
  std::ofstream(switchedOff.path / "config" / "terminus" / "settings.json") << "{\"ghost\": false}\n";
  auto shot = [&](const TempFolder& dir) {
    RunResult r = runWindowed(dir, "--build jeep --level 1 --frames 300" + content + " --screenshot " +
                                       quoted(dir.path / "shot.png"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Picture::read(dir.path / "shot.png");
  };
  const Picture ghost = shot(withGhost), plain = shot(noGhost), off = shot(switchedOff);
  ASSERT_EQ(ghost.width, 1280);
  ASSERT_EQ(plain.width, 1280);
  EXPECT_EQ(off.rgb, plain.rgb) << "switched off, the ghost is not drawn";
  int changed = 0, most = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const Picture::Rgb a = ghost.at(x, y), b = plain.at(x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      changed += d > 8;
      most = std::max(most, d);
    }
  EXPECT_GT(changed, 200) << "the ghost is drawn";
  // A third of the ghost over what is behind it (a little more where two of its parts are
  // over one another): an opaque jeep's black tyres and frame over the sandy road would
  // move a channel by far more than this.
  EXPECT_LE(most, 150) << "the ghost is opaque somewhere";
}

}  // namespace
}  // namespace terminus::test

namespace terminus::test {
namespace {

// High contrast draws the guidance's arrow and the beacon over the next checkpoint in blue on
// a white rim instead of amber; a player who cannot tell red from green still tells that blue
// from the grass, the meadow, the dirt track and the road: far apart on the blue-yellow axis
// that every kind of colour vision keeps.
TEST(SdlWindow, HighContrastGuidanceDrawsBlueCuesThatStandApartFromGrassAndRoad) {
  TempFolder standard, contrast;
  fs::create_directories(contrast.path / "config" / "terminus");
  std::ofstream(contrast.path / "config" / "terminus" / "settings.json") << "{\"highContrast\": true}\n";
  auto shot = [&](const TempFolder& dir) {
    RunResult r = runWindowed(dir, "--build jeep --level 1 --frames 90 --content " + quoted(TERMINUS_SOURCE_CONTENT) +
                                       " --screenshot " + quoted(dir.path / "shot.png"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Picture::read(dir.path / "shot.png");
  };
  const Picture plain = shot(standard), blue = shot(contrast);
  ASSERT_EQ(plain.width, 1280);
  ASSERT_EQ(blue.width, 1280);
  auto cue = [](Picture::Rgb c) { return c.b > 215 && c.r < 70 && c.g > 70 && c.g < 145; };
  auto amber = [](Picture::Rgb c) { return c.r > 220 && c.g > 160 && c.g < 225 && c.b < 90; };
  auto white = [](Picture::Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; };
  auto count = [](const Picture& p, int x0, int y0, int x1, int y1, auto test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(p.at(x, y));
    return n;
  };
  // The arrow, in the left end of its panel (top right, under the level's own counters).
  const int ax0 = 976, ay0 = 96, ax1 = 1040, ay1 = 158;
  EXPECT_GT(count(plain, ax0, ay0, ax1, ay1, amber), 150) << "the standard arrow is amber";
  EXPECT_EQ(count(plain, ax0, ay0, ax1, ay1, cue), 0);
  EXPECT_GT(count(blue, ax0, ay0, ax1, ay1, cue), 150) << "the high-contrast arrow is blue";
  EXPECT_GT(count(blue, ax0, ay0, ax1, ay1, white), 30) << "on a white rim";
  EXPECT_EQ(count(blue, ax0, ay0, ax1, ay1, amber), 0);
  // The beacon over the checkpoint ahead, out in the scene (whatever blue the gate's own
  // paint shows is in both pictures).
  const int beaconBlue = count(blue, 0, 0, 1280, 720, cue) - count(blue, ax0, ay0, ax1, ay1, cue);
  const int paintBlue = count(plain, 0, 0, 1280, 720, cue);
  EXPECT_GT(beaconBlue - paintBlue, 120) << "the beacon's chevron is blue";
  EXPECT_GT(count(plain, 0, 0, 1280, 720, amber) - count(plain, ax0, ay0, ax1, ay1, amber),
            count(blue, 0, 0, 1280, 720, amber) + 120)
      << "the standard beacon is amber, the high-contrast one is not";

  // The cue as drawn against the ground's colours as the content paints it.
  long sum[3] = {0, 0, 0}, n = 0;
  for (int y = ay0; y < ay1; ++y)
    for (int x = ax0; x < ax1; ++x)
      if (Picture::Rgb c = blue.at(x, y); cue(c)) sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, ++n;
  ASSERT_GT(n, 0);
  auto blueYellow = [](double r, double g, double b) { return b - (r + g) / 2; };
  const double drawn = blueYellow(double(sum[0]) / n, double(sum[1]) / n, double(sum[2]) / n);
  std::ifstream in(fs::path(TERMINUS_SOURCE_CONTENT) / "assets.json");
  const nlohmann::json assets = nlohmann::json::parse(in);
  int grounds = 0;
  for (const auto& m : assets["materials"]) {
    const std::string name = m.value("name", "");
    if (name != "Grass" && name != "Meadow" && name != "Dirt" && name != "Road") continue;
    ++grounds;
    const auto& c = m["color"];
    const double ground = blueYellow(c[0].get<double>() * 255, c[1].get<double>() * 255, c[2].get<double>() * 255);
    EXPECT_GT(drawn - ground, 120) << name << " is too near the cue's colour";
  }
  EXPECT_EQ(grounds, 4) << "the ground's materials are named as the test knows them";
}

// A material with a high-contrast colour (a guidance cue's paint: a bay's lines, a gate's
// bands) is painted in it while the player has high contrast on: the street's blue stop
// sign, given orange, shows orange, and keeps its blue with the setting off.
TEST(SdlWindow, HighContrastRepaintsTheGuidancesOwnPaintInTheWorld) {
  TempFolder dir;
  const fs::path content = streetContent(dir);
  nlohmann::json assets;
  std::ifstream(content / "assets.json") >> assets;
  for (auto& m : assets["materials"])
    if (m["name"] == "StopSign") m["highContrast"] = {1.0, 0.5, 0.0};
  std::ofstream(content / "assets.json") << assets.dump(2);
  fs::create_directories(dir.path / "config" / "terminus");
  auto shot = [&](bool contrast) {
    std::ofstream(dir.path / "config" / "terminus" / "settings.json")
        << "{\"highContrast\": " << (contrast ? "true" : "false") << "}\n";
    const fs::path file = dir.path / (contrast ? "contrast.png" : "standard.png");
    RunResult r = runWindowed(dir, "--content " + quoted(content) + " --screenshot " + quoted(file) + " --frames 2");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Picture::read(file);
  };
  const Picture standard = shot(false), contrast = shot(true);
  ASSERT_EQ(standard.width, 1280);
  ASSERT_EQ(contrast.width, 1280);
  // (The sky behind, 0.53, 0.75, 0.95, is bluer than it is red too, but far lighter in red.)
  auto signBlue = [](Picture::Rgb c) { return c.b > c.r + 80 && c.b > c.g + 40 && c.r < 90; };
  auto orange = [](Picture::Rgb c) { return c.r > 150 && c.r > c.g + 50 && c.g > c.b + 30; };
  EXPECT_TRUE(standard.anyIn(700, 230, 900, 340, signBlue)) << "the sign in its own blue";
  EXPECT_FALSE(standard.anyIn(700, 230, 900, 340, orange));
  EXPECT_TRUE(contrast.anyIn(700, 230, 900, 340, orange)) << "the sign in its high-contrast orange";
  EXPECT_FALSE(contrast.anyIn(700, 230, 900, 340, signBlue));
}

}  // namespace
}  // namespace terminus::test
