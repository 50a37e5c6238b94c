#pragma once
// WindowedGame: a Host played in a window. Each frame it runs Engine::frame with the real
// frame time (SDL events are read in step 2), then step 10: the sound sources are synced
// to the mixer, finished link openers are reaped, the scene and its UI are drawn, and the
// picture is shown.
//
// F12 saves the frame as a PNG in the data folder's screenshots/ and logs where.
//
// It attaches to the host's engine when opened (input poll, sound output, link opener, its
// draw list kit) and detaches again when destroyed, so it may go before or after the
// engine's own shutdown().
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backends/sdl/scene_draw_list.h"

namespace terminus {
class CameraKit;
class DesktopOpener;
class Engine;
class Host;
class SoundKit;
}  // namespace terminus

namespace terminus::sdl {

class GlWindow;
class InputBridge;
class SceneRenderer;
class SdlSoundOutput;
class TextureCache;
class UiOverlay;

struct GameWindowOptions {
  std::filesystem::path content;     ///< the content folder (images, clips, links)
  std::filesystem::path screenshot;  ///< written after the last frame; empty: none
  std::filesystem::path dataFolder;  ///< F12's screenshots go in its screenshots/; empty: F12 does nothing
  int frames = 0;                    ///< frames to run; 0: until the player quits
  int width = 1280, height = 720;    ///< the window's size at start
};

class WindowedGame {
 public:
  /// Opens the window, its GL context and the sound device and attaches to `host`'s
  /// engine. Null and a sentence in `error` when the platform cannot run the game (no
  /// display, no OpenGL ES 3.0 or 3.3 core context). No sound device is not a failure.
  static std::unique_ptr<WindowedGame> open(Host& host, const GameWindowOptions& options, std::string& error);
  WindowedGame(const WindowedGame&) = delete;
  WindowedGame& operator=(const WindowedGame&) = delete;
  ~WindowedGame();

  /// Plays until the window is closed, Escape is pressed or `frames` frames have run. With
  /// a screenshot asked for, the frame clock is fixed at 1/60 s (the picture is then the
  /// same on every machine) and the last frame is saved. Returns why the screenshot could
  /// not be written, or nothing.
  std::optional<std::string> run();

 private:
  WindowedGame(Host& host, GameWindowOptions options);
  void render();
  void saveRequestedScreenshot();

  Host& host_;
  Engine& engine_;
  GameWindowOptions options_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<TextureCache> images_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<UiOverlay> overlay_;
  std::unique_ptr<InputBridge> input_;
  std::unique_ptr<SdlSoundOutput> sound_;
  std::unique_ptr<DesktopOpener> opener_;
  SceneDrawList drawList_;
  SoundKit* soundKit_ = nullptr;
  CameraKit* cameraKit_ = nullptr;
  bool attached_ = false;
};

}  // namespace terminus::sdl
