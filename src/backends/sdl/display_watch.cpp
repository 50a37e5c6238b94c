#include "backends/sdl/display_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace terminus::sdl {

namespace {

std::atomic<bool> lostDisplay{false};

int onDisplayIoError(Display*) {
  lostDisplay = true;
  return 0;  // Xlib's own "fatal IO error" text stays off the terminal
}

void onDisplayIoErrorExit(Display*, void*) { lostDisplay = true; }

// Where there is no exit handler (libX11 before 1.7) returning would let Xlib exit: the
// game can only say so and end at once. Saves already made are on disk (the store's
// durability does not wait for a clean exit).
int onDisplayIoErrorNoReturn(Display*) {
  static const char kLine[] = "ERROR WINDOW: the display connection was lost; the game ends\n";
  ssize_t ignored = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  (void)ignored;
  std::_Exit(5);
}

// A request the server refused (a drawable gone while the display goes away, a swap on a
// window being torn down): Xlib's default handler would print it and exit(1). The frame it
// belongs to is lost at most; SDL installs its own handler around the calls whose errors
// it wants, and puts this one back.
int onProtocolError(Display*, XErrorEvent*) { return 0; }

}  // namespace

void watchDisplay(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!x11) return;
  using IoErrorHandler = int (*)(Display*);
  using IoErrorExitHandler = void (*)(Display*, void*);
  auto setIoError = reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(dlsym(x11, "XSetIOErrorHandler"));
  using ErrorHandler = int (*)(Display*, XErrorEvent*);
  if (auto setError = reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(x11, "XSetErrorHandler")))
    setError(onProtocolError);
  auto setIoErrorExit =
      reinterpret_cast<void (*)(Display*, IoErrorExitHandler, void*)>(dlsym(x11, "XSetIOErrorExitHandler"));
  if (setIoError && setIoErrorExit) {
    setIoError(onDisplayIoError);
    setIoErrorExit(info.info.x11.display, onDisplayIoErrorExit, nullptr);
  } else if (setIoError) {
    setIoError(onDisplayIoErrorNoReturn);
  }
  dlclose(x11);  // SDL keeps it loaded
}


bool displayConnectionLost() { return lostDisplay; }

}  // namespace terminus::sdl
