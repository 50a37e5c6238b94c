#pragma once
// SceneLoader: JSON scene files (and the prefabs they instance) into Scenes. Everything is
// validated before the scene exists; a bad file never half-loads. Errors name the file,
// the JSON pointer and what was expected. The file format is in docs/scene-format.md.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"

namespace terminus {

class SceneLoader {
 public:
  /// `contentRoot`: the folder that every scene, prefab and asset path must stay inside.
  SceneLoader(Engine& engine, std::filesystem::path contentRoot);

  /// Validate and build the scene in `file` (relative to the content root, or absolute but
  /// inside it). No hook runs; the engine starts the scene. Null and `error` on failure.
  std::unique_ptr<Scene> load(const std::filesystem::path& file, int buildIndex, std::string& error) const;
  /// Validate only (the content check, the editor's save).
  bool validate(const std::filesystem::path& file, std::string& error) const;

  const std::filesystem::path& contentRoot() const { return root_; }
  Engine& engine() const { return engine_; }

 private:
  Engine& engine_;
  std::filesystem::path root_;
};

}  // namespace terminus
