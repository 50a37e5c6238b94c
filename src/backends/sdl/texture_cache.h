#pragma once
// TextureCache: the images that sprites show (UI and world alike), read relative to the
// content folder through stb_image the first time one is asked for, and kept for the run.
// An image that is missing, unreadable or outside the content folder is reported once;
// its sprite then draws as a plain quad in its colour.
#include <filesystem>
#include <string>
#include <unordered_map>

#include "backends/sdl/gl_api.h"

namespace terminus {
class Logger;
}

namespace terminus::sdl {

/// A 2D texture with linear filtering, clamped at its edges; with `mipmaps`, smaller
/// copies for drawing it small (world sprites seen from afar).
GLuint makeTexture(const GlApi& gl, int width, int height, GLint internalFormat, GLenum format, const void* pixels,
                   bool mipmaps = false);

class TextureCache {
 public:
  struct Image {
    GLuint texture = 0;  // 0: could not be loaded
    int width = 0, height = 0;
  };

  TextureCache(const GlApi& gl, Logger& log, std::filesystem::path contentRoot)
      : gl_(gl), log_(log), root_(std::move(contentRoot)) {}
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  ~TextureCache();

  /// The image `file` names, loaded on first use; valid while the cache lives.
  const Image& image(const std::string& file);

 private:
  const GlApi& gl_;
  Logger& log_;
  std::filesystem::path root_;
  std::unordered_map<std::string, Image> images_;
};

}  // namespace terminus::sdl
