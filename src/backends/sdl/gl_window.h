#pragma once
// GlWindow: the game's SDL window with its OpenGL context. It asks for OpenGL ES 3.0
// first (what phones have) and falls back to desktop OpenGL 3.3 core; shaders are written
// once and get the matching #version line (see GlWindow::shaderHeader).
//
// SDL's video subsystem lives as long as the window: open() starts it, the destructor
// ends it.
#include <memory>
#include <string>

#include "backends/sdl/gl_api.h"

struct SDL_Window;

namespace terminus::sdl {

struct WindowOptions {
  int width = 1280;     ///< window size in screen units at start
  int height = 720;
  bool fullscreen = false;  ///< on the desktop's resolution from the start
  bool vsync = true;    ///< false: swap as fast as frames come (screenshots, benchmarks)
};

class GlWindow {
 public:
  /// Why open() failed.
  enum class Failure { None, NoDisplay, NoContext };

  /// Opens the window and its context. Null, with `failure` and a sentence in `error`,
  /// when there is no display or neither context can be made.
  static std::unique_ptr<GlWindow> open(const WindowOptions& options, Failure& failure, std::string& error);
  /// Whether the connection to the display was lost (the X server went away). Xlib is told
  /// not to end the process then: the game sees this between frames, saves what is pending
  /// and ends itself, with its own exit code, without touching the display again.
  static bool displayLost();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;
  ~GlWindow();

  const GlApi& gl() const { return gl_; }
  /// True on an OpenGL ES context, false on desktop core.
  bool es() const { return es_; }
  /// "#version 300 es" or "#version 330 core", with a float precision for ES.
  const char* shaderHeader() const;
  /// The context as the driver names it ("OpenGL ES 3.2 Mesa 22.3.6, llvmpipe ...").
  const std::string& description() const { return description_; }
  /// Swap interval in force: 0 none, 1 vsync, -1 adaptive vsync.
  int swapInterval() const { return swapInterval_; }

  /// Size of what is drawn, in pixels (larger than the window's size on a high-DPI screen).
  void drawableSize(int& width, int& height) const;
  /// Size of the window in screen units (what mouse coordinates count in).
  void windowSize(int& width, int& height) const;
  /// The usable area of the display the window is on (without panels and docks), in
  /// screen units; false when SDL cannot tell.
  bool usableArea(int& width, int& height) const;
  /// Fullscreen on the desktop's own resolution, or a window of this size.
  struct Placement {
    bool fullscreen = false;
    int width = 1280, height = 720;
  };
  void show(const Placement& placement);
  void swap();

 private:
  GlWindow() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  GlApi gl_;
  bool es_ = true;
  int swapInterval_ = 0;
  std::string description_;
};

}  // namespace terminus::sdl
