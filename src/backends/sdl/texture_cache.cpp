/*
 * Decodes sprite images into GL textures on first request and remembers the outcome by file name,
 * good or bad. Each request first looks in the map; a miss adds an empty entry, reads the bytes,
 * checks the declared size, decodes to RGBA and uploads through makeTexture. The GL context must
 * be current for a first request and when the cache is destroyed.
 */
#include "backends/sdl/texture_cache.h"

#include <stb/stb_image.h>

#include "backends/sdl/content_file.h"
#include "engine/log.h"

namespace terminus::sdl {

namespace {

/// Widest and tallest sprite image decoded (pixels): a UI sprite needs far less.
constexpr int kMaxImageSide = 4096;

}  // namespace

GLuint makeTexture(const GlApi& gl, int w, int h, GLint internal, GLenum format, const void* pixels, bool mipmaps) {
  GLuint t = 0;
  gl.genTextures(1, &t);
  gl.bindTexture(GL_TEXTURE_2D, t);
  // Rows are tightly packed. GL's default alignment of 4 would read a one-channel row 5 pixels
  // wide as 8 bytes and skew the picture.
  gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.texImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
  if (mipmaps) gl.generateMipmap(GL_TEXTURE_2D);
  // A mipmap filter on a texture without its smaller levels would leave it incomplete, so the
  // filter follows the flag. The new texture stays bound on return.
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

TextureCache::~TextureCache() {
  for (auto& [file, img] : images_)
    if (img.texture) gl_.deleteTextures(1, &img.texture);
}

const TextureCache::Image& TextureCache::image(const std::string& file) {
  auto it = images_.find(file);
  if (it != images_.end()) return it->second;
  // The entry goes in before loading, so every early return below leaves a texture of 0 behind and
  // the next request neither retries nor warns again. References to unordered_map elements survive
  // rehashing, so callers may keep theirs while other images load.
  Image& img = images_[file];
  std::string why;
  auto bytes = readContentMedia(root_, file, why);
  if (!bytes) {
    log_.warning("UI", "sprite image " + why + "; it draws as a plain quad");
    return img;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes->data());
  const int size = int(bytes->size());
  // When the header cannot be parsed the size test is passed over, and the decoder below reports
  // the reason.
  int w = 0, h = 0, channels = 0;
  // A small file may declare a huge picture: its size is checked before it is decoded.
  if (stbi_info_from_memory(data, size, &w, &h, &channels) && (w > kMaxImageSide || h > kMaxImageSide)) {
    log_.warning("UI", "sprite image '" + file + "' is " + std::to_string(w) + "x" + std::to_string(h) +
                           " pixels (at most " + std::to_string(kMaxImageSide) + " a side); it draws as a plain quad");
    return img;
  }
  // The final 4 forces RGBA output whatever the file holds, which matches the GL_RGBA upload;
  // channels still receives the file's own count.
  unsigned char* pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    log_.warning("UI", "sprite image '" + file + "' could not be read (" + (reason ? reason : "?") +
                           "); it draws as a plain quad");
    return img;
  }
  img.texture = makeTexture(gl_, w, h, GL_RGBA8, GL_RGBA, pixels, true);
  img.width = w;
  img.height = h;
  stbi_image_free(pixels);
  return img;
}

}  // namespace terminus::sdl
