#pragma once
// BuildTable: one flow's scene list (content/builds/bus.json, jeep.json): build indices
// and names to scene files. Loads by index or name resolve in the running flow's build.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace terminus {

class SceneLoader;

/// Most scenes one build lists: the largest shipped build has 4. Each is a scene to load
/// and check, so a longer list is refused before any is read.
inline constexpr std::size_t kMaxBuildEntries = 64;

class BuildTable {
 public:
  struct Entry {
    int index = 0;
    std::string name;            // the scene's own name ("BusMenu")
    std::vector<std::string> aliases;  // other names it answers to ("MainMenu", "First")
    std::filesystem::path file;  // relative to the content root
    std::string namedAt;         // where the build names the file: "builds/bus.json: /scenes/1/file"
  };

  /// Reads a build file; null and `error` (file, pointer, what) when it is malformed.
  static std::optional<BuildTable> load(const std::filesystem::path& file, std::string& error);
  /// The build of `flow` in a content folder (builds/<flow>.json), held to the folder: a
  /// symbolic link that leaves it is refused.
  static std::optional<BuildTable> loadFlow(const std::filesystem::path& contentRoot, const std::string& flow,
                                            std::string& error);

  const std::string& flow() const { return flow_; }
  const std::vector<Entry>& entries() const { return entries_; }
  const Entry* at(int index) const;
  const Entry* named(std::string_view name) const;

 private:
  std::string flow_;
  std::vector<Entry> entries_;
};

/// Loads the scene of `entry`; a file that is not there is reported where the build names it.
std::unique_ptr<Scene> loadBuildScene(const SceneLoader& loader, const BuildTable::Entry& entry, std::string& error);

/// The engine's scene source for one flow: index and name requests resolve in `build`;
/// reloads use the running scene's build index, or its file when it came from outside the
/// build (a fixture). Both must outlive the engine's use of the source.
Engine::SceneSource makeSceneSource(const SceneLoader& loader, const BuildTable& build);

}  // namespace terminus
