#pragma once
// Files that content names (sound clips, sprite images) are read from inside the content
// folder only: a name that is absolute or climbs out of it (through ".." or a link) is
// refused, so a scene or manifest can never make the game read elsewhere. They are read
// whole into memory by the one reader of regular files (engine/regular_file.h), so a FIFO
// or a device put in their place is refused at once instead of blocking the window.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace terminus::sdl {

/// The file `relative` names inside `contentRoot`, or nothing and `why` in words.
std::optional<std::filesystem::path> contentFile(const std::filesystem::path& contentRoot, const std::string& relative,
                                                 std::string& why);

/// Most bytes of one clip, image or font file read: many times the largest shipped one.
inline constexpr std::size_t kMaxMediaFileBytes = 32u << 20;

/// The whole of the regular file `relative` names inside `contentRoot`, or nothing and
/// `why` in words ("'audio/horn.wav' is not a regular file (a FIFO)").
std::optional<std::string> readContentMedia(const std::filesystem::path& contentRoot, const std::string& relative,
                                            std::string& why);

}  // namespace terminus::sdl
