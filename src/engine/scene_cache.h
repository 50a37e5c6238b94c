#pragma once
// SceneCache: the scene loader's binary images of scenes it has built, in the user's cache
// folder, so that a scene whose files have not changed is built again without reading its
// JSON. An image is what the loader wrote down while it built the scene from its files:
// every object, part and field value already checked, references already resolved.
//
// An image is trusted only when everything it was made from is what it was: its format
// version, the program that wrote it (the executable's build id and the registry's kinds
// and fields), the content folder and the scene, the checksum of the image itself, and the
// size and hash of every file the scene was read from (read again at each use). Anything
// else is a miss, and the loader reads the files as it always does and writes the image
// anew (a temporary file renamed over the old one). What depends on more than those files
// is checked again at every use: the asset manifest's clips and materials, the assets'
// files staying inside the content folder, the prefab files still resolving there, and
// every kind's own check; a failure there also sends the load back to the files, which
// report it with file and JSON pointer.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace terminus {

class Engine;
class Registry;
class Scene;

/// A fast 64-bit hash of bytes (not cryptographic): it tells a changed file or a damaged
/// image from the one that was written.
uint64_t contentHash(std::string_view bytes, uint64_t seed = 0);

/// The size and hash of one file a scene was read from.
struct SourceStamp {
  uint64_t size = 0;
  uint64_t hash = 0;
};

class SceneCache {
 public:
  /// What the last load() found.
  enum class Outcome {
    None,           // nothing looked up yet
    Loaded,         // the image was valid and the scene was built from it
    Missing,        // no image for this scene
    Foreign,        // another format version, program, content folder or scene
    Damaged,        // the image is cut short or its checksum is wrong
    SourceChanged,  // a file the scene was read from changed, moved or went away
    Refused,        // the image is sound, but the scene no longer builds from it (a missing asset...)
  };

  /// `folder`: where images are kept (created when the first is written). `programId`: what
  /// identifies the program that writes and reads them; empty: the executable's build id.
  explicit SceneCache(std::filesystem::path folder, std::string programId = {});

  const std::filesystem::path& folder() const { return folder_; }

  /// The scene `relative` (a content path) of `root`, built from its image; null when
  /// there is no usable image (outcome() says why). No hook runs.
  std::unique_ptr<Scene> load(Engine& engine, const std::filesystem::path& root, const std::string& relative,
                              int buildIndex);
  /// Writes the image of a scene just built from `sources` (content path -> stamp). A
  /// folder that cannot be written is given up quietly: the cache only ever saves time.
  void store(const Registry& registry, const std::filesystem::path& root, const std::string& relative,
             const std::map<std::string, SourceStamp>& sources, const std::string& image);

  Outcome outcome() const { return outcome_; }
  /// The image file of a scene (for tests and the benchmark).
  std::filesystem::path imagePath(const std::filesystem::path& root, const std::string& relative) const;
  /// Scenes built from images, and images written, since this cache was made.
  int loads() const { return loads_; }
  int writes() const { return writes_; }

 private:
  std::string programKey(const Registry& registry) const;

  std::filesystem::path folder_;
  std::string programId_;
  Outcome outcome_ = Outcome::None;
  int loads_ = 0;
  int writes_ = 0;
};

const char* outcomeName(SceneCache::Outcome o);

/// The scene cache's folder: `TERMINUS_CACHE` when set (a folder, or "off" for none:
/// an empty path), else $XDG_CACHE_HOME/terminus (an absolute XDG_CACHE_HOME only), else
/// $HOME/.cache/terminus.
std::filesystem::path sceneCacheFolder();

}  // namespace terminus
