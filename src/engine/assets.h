#pragma once
// AssetLibrary: every sound clip and material by name, for the whole run of the program.
// Filled from a manifest (content/assets.json, or a fixture's own) before scenes load.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets.h"

namespace terminus {

class AssetLibrary {
 public:
  SoundClip* clip(std::string_view name) const;
  Material* material(std::string_view name) const;
  /// Adds or replaces an asset (fixtures and tests declare their own).
  SoundClip& addClip(std::string name, double lengthSeconds, std::string file = {});
  Material& addMaterial(std::string name, Color color = {});

  /// Reads a manifest: {"clips": [{"name", "length", "file"}], "materials": [{"name",
  /// "color": [r,g,b,a]}]}. Returns an error naming the file and the JSON pointer, and then
  /// adds nothing.
  std::optional<std::string> loadManifest(const std::filesystem::path& file);
  /// The manifest of a content folder, its assets.json, held to the folder (a symbolic
  /// link that leaves it is refused). A missing one is an error unless `optional`.
  std::optional<std::string> loadContentManifest(const std::filesystem::path& contentRoot, bool optional = false);

  const std::map<std::string, std::unique_ptr<SoundClip>, std::less<>>& clips() const { return clips_; }
  const std::map<std::string, std::unique_ptr<Material>, std::less<>>& materials() const { return materials_; }

 private:
  std::map<std::string, std::unique_ptr<SoundClip>, std::less<>> clips_;
  std::map<std::string, std::unique_ptr<Material>, std::less<>> materials_;
};

}  // namespace terminus
