#pragma once
// Content paths as scenes, prefabs, builds and the asset manifest write them
// ("prefabs/bus.json"): relative to the content folder and never leaving it.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace terminus {

/// Largest content file the loaders read (bytes); anything bigger is refused, not parsed.
inline constexpr std::size_t kMaxContentFileBytes = 32u << 20;

/// The file that `written` names inside `root`: relative to it, or absolute but inside it.
/// Symbolic links are followed, and a path that leaves the folder, names ".." or is empty
/// gives nullopt and `error` (a phrase: "leaves the content folder").
std::optional<std::filesystem::path> resolveContentPath(const std::filesystem::path& root, std::string_view written,
                                                        std::string& error);

/// A file the game finds by a fixed name ("assets.json", "config/links.json",
/// "builds/bus.json"), held to the content folder as a path written in content is: a
/// symbolic link that leaves the folder is refused. The path is given whether or not the
/// file exists; nullopt and `error` ("<root>/assets.json: \"\": 'assets.json' resolves outside
/// the content folder (through a symbolic link)") when it leaves.
std::optional<std::filesystem::path> fixedContentFile(const std::filesystem::path& root, std::string_view name,
                                                      std::string& error);

/// `resolved` (from resolveContentPath) relative to `root`, with '/' separators.
std::string contentRelative(const std::filesystem::path& root, const std::filesystem::path& resolved);

/// The whole of a regular file of at most kMaxContentFileBytes; nullopt and `error`
/// (a phrase: "cannot be read") otherwise.
std::optional<std::string> readContentFile(const std::filesystem::path& file, std::string& error);

}  // namespace terminus
