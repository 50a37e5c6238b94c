#include "backends/sdl/gl_window.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace terminus::sdl {

namespace {

struct ContextKind {
  int profile;
  int major, minor;
  bool es;
  const char* name;
};

// Phones have ES; desktops without an ES driver still have 3.3 core.
constexpr ContextKind kContextKinds[] = {
    {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true, "OpenGL ES 3.0"},
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false, "OpenGL 3.3 core"},
};

void askFor(const ContextKind& kind) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

/// The context's own version, which a driver may raise above what was asked but must not
/// lower; a context below it is refused.
bool versionAtLeast(const GlApi& gl, const ContextKind& kind) {
  GLint major = 0, minor = 0;
  gl.getIntegerv(GL_MAJOR_VERSION, &major);
  gl.getIntegerv(GL_MINOR_VERSION, &minor);
  return major > kind.major || (major == kind.major && minor >= kind.minor);
}

std::string text(const GlApi& gl, GLenum name) {
  const GLubyte* s = gl.getString(name);
  return s ? reinterpret_cast<const char*>(s) : "?";
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::open(const WindowOptions& options, Failure& failure, std::string& error) {
  failure = Failure::None;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    failure = Failure::NoDisplay;
    error = std::string("no display to open a window on (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Without a display SDL falls back on its off-screen driver by itself: a game nobody can
  // see would run until killed. Off screen is for those who ask for it by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && std::string_view(asked).find(driver) != std::string_view::npos)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    failure = Failure::NoDisplay;
    error = "no display to open a window on (SDL_VIDEODRIVER=offscreen renders off screen)";
    return nullptr;
  }
  std::unique_ptr<GlWindow> w(new GlWindow());
  std::string tried;
  for (const ContextKind& kind : kContextKinds) {
    askFor(kind);
    // A fresh window per try: on some systems the window's pixel format is chosen for the
    // kind of context asked for when it is created.
    SDL_Window* window = SDL_CreateWindow("terminus", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                          options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                              (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window) {
      tried += std::string(tried.empty() ? "" : "; ") + kind.name + ": " + SDL_GetError();
      continue;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    std::string missing;
    if (context && SDL_GL_MakeCurrent(window, context) == 0 && w->gl_.load(missing) && versionAtLeast(w->gl_, kind)) {
      w->window_ = window;
      w->context_ = context;
      w->es_ = kind.es;
      break;
    }
    std::string why = !context ? SDL_GetError() : !missing.empty() ? "missing " + missing : "the context is older";
    tried += std::string(tried.empty() ? "" : "; ") + kind.name + ": " + why;
    if (context) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    w->gl_ = GlApi{};
  }
  if (!w->window_) {
    failure = Failure::NoContext;
    error = "no OpenGL ES 3.0 or OpenGL 3.3 context could be made (" + tried + ")";
    w.reset();
    return nullptr;
  }
  w->description_ = text(w->gl_, GL_VERSION) + ", " + text(w->gl_, GL_RENDERER);
  if (options.vsync) {
    // Adaptive vsync first (a late frame tears rather than waits a whole refresh).
    if (SDL_GL_SetSwapInterval(-1) == 0) w->swapInterval_ = -1;
    else if (SDL_GL_SetSwapInterval(1) == 0) w->swapInterval_ = 1;
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  return w;
}

GlWindow::~GlWindow() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* GlWindow::shaderHeader() const {
  return es_ ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n" : "#version 330 core\n";
}

void GlWindow::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void GlWindow::windowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void GlWindow::show(const Placement& p) {
  if (p.fullscreen) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_SetWindowFullscreen(window_, 0);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != p.width || h != p.height) SDL_SetWindowSize(window_, p.width, p.height);
}

void GlWindow::swap() {
  // A swap flushes on a real window; on an off-screen surface it does nothing, and
  // without a flush the driver keeps every frame's commands (and their memory).
  gl_.flush();
  SDL_GL_SwapWindow(window_);
}

}  // namespace terminus::sdl
