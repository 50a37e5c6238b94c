// The player's settings: the file they are kept in (and what a kill in the middle of a save
// leaves), damaged files, the window sizes the command line takes, and key bindings.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/flow_scenes.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "engine/settings.h"
#include "game/register_game.h"
#include "platform/ui_button.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace terminus::test {
namespace {

/// Temporary files of saves left in `dir`.
int temps(const fs::path& dir) {
  // The directory must exist, as `directory_iterator` throws on a missing path. `rfind(prefix, 0)`
  // can match only at index 0, so it is a prefix test, and each true result adds 1. The finished
  // `settings.json` is shorter than the prefix and is not counted.
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().rfind("settings.json.tmp", 0) == 0;
  return n;
}

// A file that is missing or cannot be opened gives an empty string, not an error, so a caller
// comparing contents must know that the expected text is not empty.
std::string readAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

PlayerSettings chosen() {
  PlayerSettings s;
  s.fullscreen = true;
  s.width = 1600;
  s.height = 900;
  s.masterVolume = 0.7f;
  s.musicVolume = 0.2f;
  s.effectsVolume = 0.9f;
  s.ghost = false;
  s.keys.bind(Action::Throttle, Key::I);
  s.keys.bind(Action::CameraView, Key::C);
  s.particles = ParticleLevel::Reduced;
  s.uiScale = 175;
  s.highContrast = true;
  return s;
}

// The folders `config/terminus` are not made here, so the save has to create them. `temps` would
// throw if it had not.
TEST(Settings, WhatIsSavedIsReadBackAndAMissingFileIsTheDefaults) {
  TempFolder dir;
  const fs::path file = dir.path / "config" / "terminus" / "settings.json";
  SettingsLoad none = loadSettings(file);
  EXPECT_EQ(none.settings, PlayerSettings{});
  EXPECT_FALSE(none.problem);

  // A false result means success: `saveSettings` hands back something only when there is a problem
  // to report.
  ASSERT_FALSE(saveSettings(file, chosen()));
  SettingsLoad back = loadSettings(file);
  EXPECT_FALSE(back.problem);
  EXPECT_EQ(back.settings, chosen());
  EXPECT_EQ(temps(file.parent_path()), 0) << "the temporary file is renamed, not left";
}

TEST(Settings, TheFileSurvivesAKillBetweenWriteAndRename) {
  TempFolder dir;
  const fs::path file = dir.path / "settings.json";
  ASSERT_FALSE(saveSettings(file, PlayerSettings{}));
  // Taken before the fork, so that the later comparison is with the exact bytes of the finished
  // first save.
  const std::string before = readAll(file);

  // A child saves new settings and is killed once the new text is written and synced,
  // before it replaces the file.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGKILL cannot be caught and runs no destructors, so the child neither tidies its temporary
    // file nor destroys its copy of `dir`, which names the same folder the parent goes on to
    // inspect.
    saveSettings(file, chosen(), {.beforeRename = [] { raise(SIGKILL); }});
    // `_exit` rather than a return: if the signal did not come, the child must not run destructors
    // on the shared folder or carry on with the remaining tests. Its normal exit would then fail
    // the parent's signal check.
    _exit(0);  // not reached
  }
  int status = 0;
  // The folder may be looked at only after the child has ended; before that the temporary file
  // might not be written yet.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was to die at the boundary";

  EXPECT_EQ(readAll(file), before) << "the settings file is the old one, whole";
  // This count has to come before `loadSettings`, because reading the settings is what removes the
  // leftover: 1 before, 0 after.
  EXPECT_EQ(temps(dir.path), 1) << "what the killed save wrote";
  SettingsLoad after = loadSettings(file);
  EXPECT_EQ(temps(dir.path), 0) << "a dead process's temporary file goes when the settings are read";
  EXPECT_FALSE(after.problem);
  EXPECT_EQ(after.settings, PlayerSettings{});
  // The next save goes through over what the killed one left.
  ASSERT_FALSE(saveSettings(file, chosen()));
  EXPECT_EQ(loadSettings(file).settings, chosen());
}

// Each row goes through the same path: write the bytes, load, expect defaults and a problem naming
// the fault, then find the original bytes under a `settings.json.damaged-` name.
TEST(Settings, ADamagedFileIsKeptAsideAndTheDefaultsAreUsed) {
  struct Case {
    const char* what;
    std::string text;
    const char* said;  // in the problem
  };
  // The NUL row gives its length because a plain `const char*` conversion would stop at the NUL:
  // 20 characters of JSON, the NUL, 4 of "junk" and the literal's own terminator make 26. The
  // oversized row is valid JSON padded with spaces, 20 bytes over the limit, so only its size can
  // refuse it.
  const Case cases[] = {
      {"not JSON", "{\"fullscreen\": tru", "not a JSON object"},
      {"a NUL after the JSON (the parser would stop there)", std::string("{\"fullscreen\": true}\0junk", 26), "NUL"},
      {"over 1 MiB", "{\"fullscreen\": true}" + std::string(kMaxSettingsBytes, ' '), "is too large"},
      {"a volume out of range", "{\"volume\": {\"music\": 130}}", "volume.music"},
      {"a fraction above 1", "{\"volume\": {\"music\": 1.5}}", "volume.music"},
      {"a window too small", "{\"window\": {\"width\": 10, \"height\": 720}}", "window.width"},
      {"an unknown key name", "{\"keys\": {\"throttle\": \"F13\"}}", "keys.throttle"},
      {"Escape bound", "{\"keys\": {\"brake\": \"Escape\"}}", "keys.brake"},
      {"particles by a number", "{\"particles\": 2}", "particles: expected \"full\", \"reduced\" or \"off\""},
      {"the ghost not a switch", "{\"ghost\": \"off\"}", "ghost: expected true or false"},
      {"an interface size between the steps", "{\"uiScale\": 110}", "uiScale: expected one of 75"},
      {"an interface size as a fraction", "{\"uiScale\": 1.5}", "uiScale: expected one of 75"},
      {"an interface size past the largest", "{\"uiScale\": 250}", "uiScale: expected one of 75"},
      {"high contrast not a switch", "{\"highContrast\": 1}", "highContrast: expected true or false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each row, so that the count of files set aside below is this row's alone.
    TempFolder dir;
    const fs::path file = dir.path / "settings.json";
    // Binary mode keeps the bytes as given. The unnamed stream closes at the end of the statement,
    // so the text is on disk before the load.
    std::ofstream(file, std::ios::binary) << c.text;
    SettingsLoad loaded = loadSettings(file);
    EXPECT_EQ(loaded.settings, PlayerSettings{});
    // With the damaged file moved away its old name is free, so later saves may go ahead without
    // destroying what the player had.
    EXPECT_TRUE(loaded.saveable);
    ASSERT_TRUE(loaded.problem);
    EXPECT_NE(loaded.problem->find(c.said), std::string::npos) << *loaded.problem;
    EXPECT_FALSE(fs::exists(file)) << "moved aside";
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir.path))
      if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) {
        ++aside;
        EXPECT_EQ(readAll(e.path()), c.text) << "kept as it was";
      }
    EXPECT_EQ(aside, 1);
  }
  // Keys this version does not know are someone else's: the file is good.
  TempFolder dir;
  std::ofstream(dir.path / "settings.json") << "{\"fullscreen\": true, \"colourblind\": 2}";
  SettingsLoad newer = loadSettings(dir.path / "settings.json");
  EXPECT_FALSE(newer.problem);
  EXPECT_TRUE(newer.settings.fullscreen);
}

// A file the player cannot read, or made read-only, is not damage: it stays as it is and is
// never replaced, and the one problem says that settings will not be saved. Permissions
// are read from the mode too, so the rows hold when the tests run as root.
TEST(Settings, AnUnreadableOrReadOnlyFileIsLeftInPlaceAndNotReplaced) {
  struct Case {
    const char* what;
    fs::perms mode;
    bool read;  // its settings are used
  };
  const Case cases[] = {
      {"unreadable (mode 000)", fs::perms::none, false},
      {"read-only (mode 444)", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const fs::path file = dir.path / "settings.json";
    // The text holds settings other than the defaults, so the result shows whether the file was
    // used or passed over.
    const std::string text = settingsJson(chosen());
    std::ofstream(file) << text;
    fs::permissions(file, c.mode);
    SettingsLoad loaded = loadSettings(file);
    EXPECT_FALSE(loaded.saveable);
    ASSERT_TRUE(loaded.problem);
    EXPECT_NE(loaded.problem->find("settings will not be saved"), std::string::npos) << *loaded.problem;
    EXPECT_EQ(loaded.settings, c.read ? chosen() : PlayerSettings{});
    // Without this, `readAll` could not open the mode 000 file for an ordinary user and would
    // return an empty string.
    fs::permissions(file, fs::perms::owner_all);
    EXPECT_EQ(readAll(file), text) << "left as it was";
    // The one entry is `settings.json` itself, so there is neither a damaged copy nor a temporary
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << "nothing set aside";
  }
}

TEST(Settings, WindowSizesAreDecimalAndBounded) {
  struct Case {
    const char* text;
    int width, height;  // 0: refused
  };
  // 640x360 and 7680x4320 are accepted as they stand, while 639x480 fails by one pixel of width.
  // The other refusals are for form: a missing side, hexadecimal, an exponent, a sign, a capital X
  // or a trailing space.
  const Case cases[] = {
      {"1280x720", 1280, 720}, {"640x360", 640, 360},   {"7680x4320", 7680, 4320}, {"639x480", 0, 0},
      {"1280x", 0, 0},         {"x720", 0, 0},          {"0x10x720", 0, 0},        {"1280X720", 0, 0},
      {"0x500", 0, 0},         {"+1280x720", 0, 0},     {"1280x720 ", 0, 0},       {"99999999x720", 0, 0},
      {"1e3x720", 0, 0},       {"8000x720", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    auto size = parseWindowSize(c.text, error);
    if (c.width == 0) {
      EXPECT_FALSE(size);
      EXPECT_FALSE(error.empty());
    } else {
      ASSERT_TRUE(size) << error;
      EXPECT_EQ(*size, std::make_pair(c.width, c.height));
    }
  }
}

TEST(Settings, ABoundKeyStandsForItsActionsKeyAndTheOldKeyForNothing) {
  KeyMap map;
  // `seen` is the key the game gets for a physical press; `nullopt` means the press is dropped.
  struct Case {
    Key pressed;
    std::optional<Key> seen;
  };
  // Holds `map` by reference, so each call checks the bindings as they are at that moment.
  auto expectAll = [&](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(keyName(c.pressed));
      EXPECT_EQ(map.translate(c.pressed), c.seen);
    }
  };
  // With nothing rebound keys pass through unchanged, including I, which no action uses yet.
  expectAll({{Key::Up, Key::Up}, {Key::Num5, Key::Num5}, {Key::W, Key::W}, {Key::I, Key::I}});
  ASSERT_TRUE(map.bind(Action::Throttle, Key::I));
  ASSERT_TRUE(map.bind(Action::CameraView, Key::C));
  expectAll({{Key::I, Key::Up}, {Key::Up, std::nullopt}, {Key::C, Key::Num5}, {Key::Num5, std::nullopt},
             {Key::W, Key::W}, {Key::Down, Key::Down}});
  // Giving brake's key to the throttle swaps them.
  ASSERT_TRUE(map.bind(Action::Throttle, Key::Down));
  EXPECT_EQ(map.of(Action::Brake), Key::I);
  expectAll({{Key::Down, Key::Up}, {Key::I, Key::Down}});
  EXPECT_FALSE(map.bind(Action::Brake, Key::Escape)) << "Escape is the way back";
}

TEST(Settings, ChangesAreSavedAtOnceAndTheAwaitedKeyIsBound) {
  TempFolder dir;
  const fs::path file = dir.path / "settings.json";
  Settings live;
  live.attachFile(file, dir.path, nullptr);
  const uint64_t serial = live.serial();
  live.change([](PlayerSettings& s) { s.musicVolume = 1.7f; });
  EXPECT_EQ(live.current().musicVolume, 1.0f) << "held to 0 to 1";
  EXPECT_GT(live.serial(), serial);
  // Read from disk with no explicit save in between, which shows that `change` wrote the file
  // itself.
  EXPECT_EQ(loadSettings(file).settings.musicVolume, 1.0f);

  live.awaitKey(Action::Handbrake);
  // True means the key was used up by the wait. Escape ends the wait without binding, so the next
  // key is not taken until `awaitKey` is called again.
  EXPECT_TRUE(live.takeKey(Key::Escape)) << "Escape keeps the old key";
  EXPECT_EQ(live.current().keys.of(Action::Handbrake), Key::Space);
  EXPECT_FALSE(live.takeKey(Key::B)) << "nothing is awaited any more";
  live.awaitKey(Action::Handbrake);
  EXPECT_TRUE(live.takeKey(Key::B));
  EXPECT_EQ(loadSettings(file).settings.keys.of(Action::Handbrake), Key::B);
}

TEST(Settings, VolumesAreKeptAsWholePercentagesAndOlderFractionsAreRead) {
  TempFolder dir;
  const fs::path file = dir.path / "settings.json";
  ASSERT_FALSE(saveSettings(file, PlayerSettings{}));
  const std::string text = readAll(file);
  EXPECT_NE(text.find("\"music\": 80"), std::string::npos) << text;
  EXPECT_NE(text.find("\"master\": 100"), std::string::npos) << text;
  EXPECT_EQ(text.find('.'), std::string::npos) << "no fractions in the file: " << text;

  // What an older version wrote: the float's own digits.
  std::ofstream(file) << R"({"volume": {"master": 1.0, "music": 0.800000011920929, "effects": 0.0}})";
  SettingsLoad old = loadSettings(file);
  ASSERT_FALSE(old.problem) << *old.problem;
  // The long fraction is 0.8f written out in full; it comes back as exactly 0.8f, so exact
  // comparison holds.
  EXPECT_EQ(old.settings.musicVolume, 0.8f);
  EXPECT_EQ(old.settings.masterVolume, 1.0f);
  EXPECT_EQ(old.settings.effectsVolume, 0.0f);
  std::ofstream(file) << R"({"volume": {"master": 35, "music": 0, "effects": 100}})";
  SettingsLoad now = loadSettings(file);
  ASSERT_FALSE(now.problem) << *now.problem;
  EXPECT_EQ(now.settings.masterVolume, 0.35f);
  EXPECT_EQ(now.settings.musicVolume, 0.0f);

  // A change lands on a whole percent, and so does the file.
  Settings live;
  live.attachFile(file, dir.path, nullptr);
  // 0.1234 is 12.34 percent, which becomes 12: 0.12f in memory and 12 in the file.
  live.change([](PlayerSettings& s) { s.effectsVolume = 0.1234f; });
  EXPECT_EQ(live.current().effectsVolume, 0.12f);
  EXPECT_NE(readAll(file).find("\"effects\": 12"), std::string::npos) << readAll(file);
}

TEST(Settings, OnlyWindowSizesTheDesktopFitsAreOffered) {
  using Size = std::pair<int, int>;
  struct Case {
    DesktopArea area;
    std::vector<Size> offered;
    Size start, reduced;  // a size at start, and what it becomes on that desktop
  };
  // An area of 0 by 0 sets no limit. A size equal to the desktop fits, but at 1280x680 the height
  // rules out 1280x720, leaving 1024x576 as the largest. On 800x500 nothing fits, yet 960x540 is
  // still offered, so the list is not empty.
  const Case cases[] = {
      {{0, 0}, {kWindowSizes.begin(), kWindowSizes.end()}, {1920, 1080}, {1920, 1080}},
      {{1280, 720}, {{1280, 720}, {960, 540}, {1024, 576}}, {1600, 900}, {1280, 720}},
      {{1280, 680}, {{960, 540}, {1024, 576}}, {1280, 720}, {1024, 576}},
      {{1600, 1200}, {{1280, 720}, {1600, 900}, {960, 540}, {1024, 576}}, {1600, 900}, {1600, 900}},
      {{800, 500}, {{960, 540}}, {1280, 720}, {960, 540}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.area.width) + "x" + std::to_string(c.area.height));
    EXPECT_EQ(windowSizesFitting(c.area), c.offered);
    EXPECT_EQ(fitWindowSize(c.start, c.area), c.reduced);
  }

  // The settings screen's "Next size" on a 1280x720 desktop: never the 1600x900 that would
  // put its Back button off the screen.
  Host host{HostOptions{.registerGame = registerGame}};
  host.log().setQuiet(true);
  Engine& engine = host.engine();
  ASSERT_FALSE(engine.assets().loadManifest(fs::path(TERMINUS_SOURCE_CONTENT) / "assets.json"));
  SceneLoader loader(engine, TERMINUS_SOURCE_CONTENT);
  FlowScenes flows(loader, "title");
  // The source has to be in place before `loadNow` asks for the flow scene by name.
  engine.setSceneSource(flows.source());
  ASSERT_FALSE(engine.loadNow(LoadRequest{.kind = LoadRequest::Kind::Flow, .index = 0, .name = "title"}));
  engine.settings().setDesktopArea({1280, 720});
  engine.scene()->find("Canvas/SettingsPanel")->setActive(true);
  auto* next = engine.scene()->find("Canvas/SettingsPanel/WindowSize")->tryPart<UiButton>();
  ASSERT_TRUE(next);
  std::vector<Size> seen;
  // Four presses on a list of three show the wrap: 960x540, 1024x576, 1280x720, then 960x540
  // again.
  for (int i = 0; i < 4; ++i) {
    // The press is queued and runs inside `frame`, so the size is read only after that call.
    engine.queueUiAction([next] { EXPECT_FALSE(next->press()); });
    engine.frame(1.0 / 60);
    seen.push_back({engine.settings().current().width, engine.settings().current().height});
  }
  EXPECT_EQ(seen, (std::vector<Size>{{960, 540}, {1024, 576}, {1280, 720}, {960, 540}}));
}

}  // namespace
}  // namespace terminus::test
