#pragma once
// Files that content names (sound clips, sprite images) are read from inside the content
// folder only: a name that is absolute or climbs out of it (through ".." or a link) is
// refused, so a scene or manifest can never make the game read elsewhere.
#include <filesystem>
#include <optional>
#include <string>

namespace terminus::sdl {

/// The file `relative` names inside `contentRoot`, or nothing and `why` in words.
std::optional<std::filesystem::path> contentFile(const std::filesystem::path& contentRoot, const std::string& relative,
                                                 std::string& why);

}  // namespace terminus::sdl
