/*
 * Turns the current framebuffer into a PNG on disk and picks file names that are still free.
 * Pixels go from GL into an RGBA buffer, are flipped and packed to RGB, then reach the target by
 * way of a sibling file and a rename.
 */
#include "backends/sdl/screenshot.h"

#include <cstring>
#include <system_error>
#include <vector>

#include <stb/stb_image_write.h>

namespace terminus::sdl {

std::optional<std::string> saveScreenshot(const GlApi& gl, int width, int height, const std::filesystem::path& file) {
  if (width <= 0 || height <= 0) return "screenshot: the window has no pixels to read";
  const size_t w = size_t(width), h = size_t(height);
  std::vector<unsigned char> rgba(w * h * 4);
  // Rows must land exactly width * 4 bytes apart; a pack alignment of 8 would pad odd widths and
  // overrun the buffer.
  gl.pixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (GLenum err = gl.getError(); err != GL_NO_ERROR) return "screenshot: reading the frame failed (GL error " + std::to_string(err) + ")";
  // GL's rows start at the bottom; a PNG's at the top. The alpha channel is dropped: the
  // window is opaque whatever the framebuffer holds there.
  std::vector<unsigned char> rgb(w * h * 3);
  for (size_t y = 0; y < h; ++y) {
    // With h = 3, output row 0 copies GL row 2.
    const unsigned char* src = rgba.data() + (h - 1 - y) * w * 4;
    unsigned char* dst = rgb.data() + y * w * 3;
    for (size_t x = 0; x < w; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
  }
  std::filesystem::path temp = file;
  // Appending keeps the same folder, so the rename stays within one filesystem.
  temp += ".part";
  if (!stbi_write_png(temp.string().c_str(), width, height, 3, rgb.data(), width * 3)) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return "screenshot: cannot write " + file.string();
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return "screenshot: cannot write " + file.string() + " (" + ec.message() + ")";
  }
  return std::nullopt;
}

std::filesystem::path newScreenshotPath(const std::filesystem::path& folder, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "terminus-%Y%m%d-%H%M%S", &local);
  std::error_code ec;
  std::filesystem::path file = folder / (std::string(stamp) + ".png");
  // An error makes exists() return false, which ends the loop.
  for (int n = 2; std::filesystem::exists(file, ec); ++n) file = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  return file;
}

}  // namespace terminus::sdl
