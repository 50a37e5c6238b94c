#pragma once
// Screenshots: the frame just drawn, read back before the swap and written as a PNG.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "backends/sdl/gl_api.h"

namespace terminus::sdl {

/// Writes the `width` x `height` framebuffer to `file` (through a temporary file beside it,
/// so a failed write never leaves half a picture). Returns what went wrong, or nothing.
std::optional<std::string> saveScreenshot(const GlApi& gl, int width, int height, const std::filesystem::path& file);

/// Where a screenshot taken at `when` (local time) goes in `folder`:
/// terminus-YYYYMMDD-HHMMSS.png, or -2.png, -3.png, ... after it when that name is taken,
/// so a second shot in the same second never overwrites the first.
std::filesystem::path newScreenshotPath(const std::filesystem::path& folder, std::time_t when);

}  // namespace terminus::sdl
