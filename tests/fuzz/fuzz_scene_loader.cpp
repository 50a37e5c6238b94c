// Fuzz target: content files as the game reads them. Each input is written as a scene file
// into a copy of the shipped content (so its prefab references find the real prefabs) and
// read by the scene loader with the game's registry, then, when it loads, checked by the
// content rules; the same bytes are also read as a build file and as an asset manifest.
// Whatever the bytes, each reader refuses them with an error or accepts them: no crash,
// leak or hang. Built with clang's libFuzzer (tools/fuzz) and, as a plain program that
// replays files, with the game's own compiler (tests/fuzz/replay_main.cpp).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/assets.h"
#include "engine/build_table.h"
#include "engine/content_check.h"
#include "engine/host.h"
#include "engine/scene_loader.h"
#include "game/register_game.h"

namespace {

namespace fs = std::filesystem;
using namespace terminus;

// The content's text files, copied once into a folder of the run's own; removed at exit.
struct Workspace {
  fs::path base;
  fs::path content;
  fs::path input;  // where each input is written: scenes/fuzz.json
  Host host{HostOptions{.withKits = false, .registerGame = registerGame}};
  std::unique_ptr<SceneLoader> loader;

  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "terminus-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the fuzz run");
    base = pattern;
    content = base / "content";
    const fs::path shipped = TERMINUS_SOURCE_CONTENT;
    fs::create_directories(content);
    fs::copy_file(shipped / "assets.json", content / "assets.json");
    for (const char* sub : {"builds", "scenes", "prefabs", "config"})
      fs::copy(shipped / sub, content / sub, fs::copy_options::recursive);
    input = content / "scenes" / "fuzz.json";
    host.log().setQuiet(true);
    if (auto error = host.engine().assets().loadManifest(content / "assets.json")) throw std::runtime_error(*error);
    loader = std::make_unique<SceneLoader>(host.engine(), content);
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Workspace w;
  std::ofstream(w.input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));

  std::string error;
  if (auto scene = w.loader->load("scenes/fuzz.json", -1, error)) (void)checkContentRules(*scene, w.host.registry());

  if (auto build = BuildTable::load(w.input, error))
    for (const auto& entry : build->entries()) (void)loadBuildScene(*w.loader, entry, error);

  AssetLibrary assets;
  (void)assets.loadManifest(w.input);
  return 0;
}
