// Every file the game reads, in each of its roles: a FIFO or a folder where the file should
// be is refused at once, naming the file (a FIFO once blocked the game before anything ran),
// and a file found by a fixed name is held to the content folder like a path written in
// content (a symbolic link out of it is refused, and the content check says so).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "backends/sdl/content_file.h"
#include "backends/sdl/font.h"
#include "engine/assets.h"
#include "engine/build_table.h"
#include "engine/host.h"
#include "engine/link_config.h"
#include "engine/playtest/playtest_runner.h"
#include "engine/scene_loader.h"
#include "engine/settings.h"
#include "run_terminus.h"
#include "temp_folder.h"

namespace terminus::test {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

/// A content folder with one good file in each role.
struct RoleContent {
  TempFolder dir{"terminus-roles"};
  fs::path root = dir.path / "content";
  fs::path outside = dir.path / "outside";

  RoleContent() {
    write(root / "assets.json", R"({"clips": [], "materials": []})");
    write(root / "builds" / "bus.json", R"({"flow": "bus", "scenes": [{"name": "Room", "file": "scenes/room.json"}]})");
    write(root / "config" / "links.json", R"({"links": {}})");
    write(root / "scenes" / "room.json", R"({"objects": [{"name": "A", "prefab": "prefabs/p.json"}]})");
    write(root / "prefabs" / "p.json", R"({"name": "P"})");
    write(root / "audio" / "a.wav", "RIFF");
    write(root / "fonts" / "ui.ttf", "not a font");
    write(outside / "assets.json", R"({"clips": [], "materials": []})");
    write(outside / "links.json", R"({"links": {}})");
    write(outside / "bus.json", R"({"flow": "bus", "scenes": [{"name": "Room", "file": "scenes/room.json"}]})");
    write(outside / "ui.ttf", "");
  }
};

/// One role: the file (relative to the content folder) and how the game reads it; the
/// reader returns what it said, or "" when it read the file.
struct Role {
  const char* what;
  const char* file;
  std::function<std::string(const fs::path& root)> read;
  const char* place = "";  // how the error places the fault: "\"\"" (the whole file) or a pointer
};

const Role kRoles[] = {
    {"a scene", "scenes/room.json",
     [](const fs::path& root) {
       Host host;
       host.log().setQuiet(true);
       std::string error;
       return SceneLoader(host.engine(), root).load("scenes/room.json", -1, error) ? std::string() : error;
     },
     "scenes/room.json: \"\": "},
    {"a prefab", "prefabs/p.json",
     [](const fs::path& root) {
       Host host;
       host.log().setQuiet(true);
       std::string error;
       return SceneLoader(host.engine(), root).load("scenes/room.json", -1, error) ? std::string() : error;
     },
     "scenes/room.json: /objects/0/prefab: 'prefabs/p.json' "},
    {"a build", "builds/bus.json",
     [](const fs::path& root) {
       std::string error;
       return BuildTable::loadFlow(root, "bus", error) ? std::string() : error;
     },
     "bus.json: \"\": "},
    {"the asset manifest", "assets.json",
     [](const fs::path& root) {
       AssetLibrary assets;
       return assets.loadContentManifest(root).value_or("");
     },
     "assets.json: \"\": "},
    {"the links file", "config/links.json",
     [](const fs::path& root) {
       std::string error;
       return loadLinkConfig(root / kLinksFile, error) ? std::string() : error;
     },
     "links.json: \"\": "},
    {"a clip or a sprite image", "audio/a.wav",
     [](const fs::path& root) {
       std::string why;
       return sdl::readContentMedia(root, "audio/a.wav", why) ? std::string() : why;
     }},
    {"the UI font", "fonts/ui.ttf",
     [](const fs::path& root) {
       std::string error;
       sdl::Font::findDefault(root, error);
       return error;
     }},
};

void replaceWith(const fs::path& file, const char* kind) {
  fs::remove(file);
  if (std::string(kind) == "a FIFO") ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  else fs::create_directories(file);
}

TEST(FileRoles, AFifoOrAFolderInAnyRoleIsRefusedAtOnceNamingTheFile) {
  // A guard: a reader that blocks on the FIFO fails the test instead of hanging it.
  alarm(120);
  for (const Role& role : kRoles)
    for (const char* kind : {"a FIFO", "a folder"}) {
      SCOPED_TRACE(std::string(role.what) + " that is " + kind);
      RoleContent content;
      replaceWith(content.root / role.file, kind);
      const std::string said = role.read(content.root);
      EXPECT_TRUE(contains(said, fs::path(role.file).filename().string())) << said;
      EXPECT_TRUE(contains(said, std::string("is not a regular file (") + kind + ")")) << said;
      EXPECT_TRUE(contains(said, role.place)) << "placed as " << role.place << " in: " << said;
    }

  // The files outside the content folder: the settings and a play-test script.
  for (const char* kind : {"a FIFO", "a folder"}) {
    SCOPED_TRACE(kind);
    TempFolder dir;
    replaceWith(dir.path / "settings.json", kind);
    SettingsLoad loaded = loadSettings(dir.path / "settings.json");
    ASSERT_TRUE(loaded.problem);
    EXPECT_TRUE(contains(*loaded.problem, (dir.path / "settings.json").string() + " is not a regular file")) << *loaded.problem;
    EXPECT_FALSE(loaded.saveable) << "left as it is, never replaced";
    EXPECT_TRUE(fs::exists(dir.path / "settings.json"));

    replaceWith(dir.path / "x.play", kind);
    std::ostringstream out;
    playtest::RunnerConfig config{.content = dir.path, .profile = dir.path / "profile", .out = &out, .registerGame = {}};
    EXPECT_EQ(playtest::runPlayFile(dir.path / "x.play", "x.play", config).failed, 1);
    EXPECT_TRUE(contains(out.str(), "x.play:0: is not a regular file")) << out.str();
  }

  // The log the game appends to, and the settings, as a player's game meets them: it runs.
  TempFolder dir;
  fs::create_directories(dir.path / "profile");
  fs::create_directories(dir.path / "config" / "terminus");
  ASSERT_EQ(mkfifo((dir.path / "profile" / "terminus.log").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir.path / "config" / "terminus" / "settings.json").c_str(), 0600), 0);
  RunResult r = runTerminus("--headless --frames 2 --profile " + quoted((dir.path / "profile").string()), dir.path,
                            "XDG_CONFIG_HOME=" + quoted((dir.path / "config").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(contains(r.err, "terminus.log (it is not a regular file)")) << r.err;
  alarm(0);
}

// The roles found by a fixed name, each a symbolic link to a file outside the content
// folder: once followed, and the outside links file's links opened.
TEST(FileRoles, AFixedNameThatLinksOutOfTheContentFolderIsRefused) {
  const struct {
    const char* file;
    const char* target;  // in the outside folder
  } cases[] = {{"assets.json", "assets.json"},
               {"config/links.json", "links.json"},
               {"builds/bus.json", "bus.json"},
               {"fonts/ui.ttf", "ui.ttf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    RoleContent content;
    fs::remove(content.root / c.file);
    fs::create_symlink(content.outside / c.target, content.root / c.file);
    std::string said;
    for (const Role& role : kRoles)
      if (std::string(role.file) == c.file) said = role.read(content.root);
    if (std::string(c.file) == "config/links.json") {
      // The links are configured through configureLinks, which checks the name first.
      Host host;
      host.log().setQuiet(true);
      configureLinks(host.engine().links(), content.root, host.log());
      said = host.log().lines().empty() ? "" : host.log().lines().back();
    }
    EXPECT_TRUE(contains(said, "outside the content folder")) << said;
  }

  // The content check says so, for the manifest and for the links file.
  for (const char* file : {"assets.json", "config/links.json"}) {
    SCOPED_TRACE(file);
    TempFolder dir;
    fs::copy(TERMINUS_SOURCE_CONTENT, dir.path / "content", fs::copy_options::recursive);
    write(dir.path / "outside.json", "{}");
    fs::remove(dir.path / "content" / file);
    fs::create_symlink(dir.path / "outside.json", dir.path / "content" / file);
    RunResult r = runTerminus("check-content --content " + quoted((dir.path / "content").string()), dir.path);
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_TRUE(contains(r.err, std::string(file) + ": \"\": '" + file + "' resolves outside the content folder"))
        << r.err;
  }
}

}  // namespace
}  // namespace terminus::test
