#pragma once
// Reading a whole file the game was told to read (a scene, a prefab, a build, the asset
// manifest, the links file, a clip, an image, a font, the settings, a play-test): only a
// regular file, and only up to a size fixed by its reader.
//
// The file is opened without blocking (O_NONBLOCK: opening a FIFO with no writer, or a
// device, returns at once instead of waiting for ever) and the descriptor opened is what is
// checked with fstat, so the file checked is the file read. A FIFO, a device, a socket or a
// folder is refused before a byte is read; so is a file over the size limit, unread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace terminus {

/// Why a file was not read.
enum class FileFault {
  None,
  Missing,     ///< nothing is there
  Unreadable,  ///< it is there but may not be opened (permissions)
  NotRegular,  ///< a FIFO, a device, a socket or a folder
  TooLarge,    ///< over the reader's limit; not read
  ReadFailed,  ///< an I/O error while reading
};

struct FileRead {
  std::optional<std::string> text;  ///< the whole file; empty when it was not read
  FileFault fault = FileFault::None;
  std::string error;                ///< a phrase without the file's name: "is not a regular file (a FIFO)"
  std::uintmax_t size = 0;          ///< bytes, as fstat found them (also when too large)
};

/// The whole of `file` when it is a regular file of at most `maxBytes` bytes.
FileRead readRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace terminus
