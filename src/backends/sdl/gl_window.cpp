#include "backends/sdl/gl_window.h"

#include "backends/sdl/display_watch.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string_view>

namespace terminus::sdl {

namespace {

// SDL's drivers that draw where nobody sees. Without a display SDL would fall back to the
// off-screen one, and the game would play its menu in an invisible window until killed:
// these serve only when SDL_VIDEODRIVER names them.
bool offScreen(std::string_view driver) { return driver == "offscreen" || driver == "dummy" || driver == "evdev"; }

// The drivers SDL may try when SDL_VIDEODRIVER is not set: those that show a window, and
// Wayland only where a Wayland display can be reached (without a runtime folder its library
// prints an error of its own while SDL probes it). Empty when none is left.
std::string displayDrivers() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  bool wayland = std::getenv("WAYLAND_SOCKET") || std::getenv("XDG_RUNTIME_DIR") || (display && display[0] == '/');
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    std::string_view name = SDL_GetVideoDriver(i);
    if (offScreen(name) || (name == "wayland" && !wayland)) continue;
    list += (list.empty() ? "" : ",") + std::string(name);
  }
  return list;
}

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

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer looks for leaks at exit, after SDL has unloaded the GL driver: what the
// driver still held then looks leaked, from a module nobody can name. Under AddressSanitizer
// the driver stays loaded to the end, so its memory stays reachable and whatever it does
// leak is named by module (tests/lsan-gl.supp suppresses those).
void keepGlDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::string_view(info->dlpi_name).find("/dri/") != std::string_view::npos)
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
#else
void keepGlDriverLoaded() {}
#endif

}  // namespace

bool GlWindow::displayLost() { return displayConnectionLost(); }

std::unique_ptr<GlWindow> GlWindow::open(const WindowOptions& options, Failure& failure, std::string& error) {
  failure = Failure::None;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!asked || !*asked) {
    std::string drivers = displayDrivers();
    if (drivers.empty()) {
      failure = Failure::NoDisplay;
      error = "no display to open a window on (SDL has no display driver here)";
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    failure = Failure::NoDisplay;
    error = std::string("no display to open a window on (") + SDL_GetError() + ")";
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
    keepGlDriverLoaded();  // loaded by now, context or not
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
  watchDisplay(w->window_);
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

bool GlWindow::usableArea(int& width, int& height) const {
  SDL_Rect r{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
  width = r.w;
  height = r.h;
  return true;
}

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
