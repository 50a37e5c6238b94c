// Keeps the SDL backend library non-empty until the windowed backend lands.
namespace terminus::sdl { int placeholder() { return 0; } }
