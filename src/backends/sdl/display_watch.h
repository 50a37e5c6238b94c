#pragma once
// A lost display: when the X server goes away, Xlib calls its I/O error handler and then
// its exit handler, which by default ends the process with exit(1) from inside whatever
// Xlib call found the loss: no log line, no shutdown. watchDisplay installs handlers that
// only mark the loss and return (libX11 1.7 and later then fail every later call on that
// display at once), so the game's loop sees it between frames and ends the game itself.
// Xlib is reached through SDL's own copy of it: the game links no X library.

struct SDL_Window;

namespace terminus::sdl {

/// Watches the display `window` is on (X11 only; nothing for other drivers).
void watchDisplay(SDL_Window* window);
/// Whether the display connection was lost.
bool displayConnectionLost();

}  // namespace terminus::sdl
