#pragma once
// The content folder: where the game reads its builds, scenes, prefabs, audio and asset
// manifest. It is looked up in this order, and the first that applies is used:
//
//   1. `--content DIR` on the command line;
//   2. the environment variable TERMINUS_CONTENT (an empty value counts as unset);
//   3. a build tree's marker: a file beside the executable, written by the build, that names
//      the source tree's content folder (a build tree has no installed content);
//   4. the installed content: the executable's own folder joined with the relative path the
//      build was configured with (`../share/terminus` for `bin/terminus`), so an installed
//      prefix that is moved elsewhere still finds its content.
//
// An installed game has no marker, and nothing in its binary names the build or source tree.
#include <filesystem>
#include <optional>
#include <string>

namespace terminus {

/// The environment variable that names a content folder.
inline constexpr const char* kContentEnvironment = "TERMINUS_CONTENT";
/// The file beside a build tree's executable; its first line is the source content folder.
inline constexpr const char* kBuildTreeMarker = "terminus-build-tree";

struct ContentSearch {
  std::filesystem::path option;             // --content; empty when not given
  std::filesystem::path environment;        // $TERMINUS_CONTENT; empty when unset
  std::filesystem::path executable;         // the running executable; empty when unknown
  std::filesystem::path installedRelative;  // installed content, relative to the executable's folder
};

struct ContentFolder {
  enum class From { Option, Environment, BuildTree, Installed };
  std::filesystem::path path;  // absolute and normal
  From from = From::Option;
};

/// How a ContentFolder was found, for the log: "--content", "TERMINUS_CONTENT", "build tree",
/// "installed".
const char* describe(ContentFolder::From from);

/// The content folder for `search`, by the order above. A folder named by the option, the
/// environment or the marker must exist: when it does not, or when nothing applies, nothing
/// is returned and `error` says what was looked for, and where.
std::optional<ContentFolder> findContent(const ContentSearch& search, std::string& error);

/// The running executable's absolute path (Linux: /proc/self/exe); empty when unknown.
std::filesystem::path runningExecutable();

}  // namespace terminus
