#pragma once
// WindowedGame: a Host played in a window. Its loop (window_loop.h) runs Engine::frame with
// the real frame time (SDL events are read in step 2), then step 10: the player's settings
// are applied when they changed (window, volumes, keys), the sound sources are synced to
// the mixer, finished link openers are reaped, the scene, its UI and our HUD (hud.h) are
// drawn, and the picture is shown. While the window is away no frame runs.
//
// A scene load draws the loading screen at each of its stages (Engine::setLoadProgress),
// swapping between them, without running anything of the scene.
//
// The menus take the keyboard and the gamepad (engine/ui_focus.h); the focused button is
// drawn with a ring. Escape (or the gamepad's B or Start) presses a panel's back button or a
// level's pause button; where there is neither, it quits on the title (or where there is
// none), and in a game asks "Back to the title?" first (Return: yes, Escape: no). The
// attract demo (setAttract) ends at any key, button or tap, and the title opens.
//
// F12 saves the frame as a PNG in the data folder's screenshots/ and logs where.
//
// It attaches to the host's engine when opened (input poll, sound output, link opener, its
// draw list kit) and detaches again when destroyed, so it may go before or after the
// engine's own shutdown().
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backends/sdl/scene_draw_list.h"
#include "platform/assets.h"
#include "engine/messages.h"

namespace terminus {
class CameraKit;
class DesktopOpener;
class Engine;
class FlowScenes;
class GuidanceKit;
class ParticleKit;
class Host;
class SoundKit;
namespace replay {
class GhostKit;
class Player;
}
}  // namespace terminus

namespace terminus::sdl {

class GlWindow;
class Hud;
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
  int width = 1280, height = 720;    ///< the window's size at start, unless fullscreen
  bool fullscreen = false;
  bool touch = false;                ///< the touch controls from the start, not only once touched
  FlowScenes* flows = nullptr;       ///< the flows, for Escape's way back to the title; null: Escape quits
  const replay::GhostKit* ghosts = nullptr;  ///< the jeep game's race: its ghost and HUD line; null: none
  std::function<void(bool)> focusChanged{};  ///< the window's focus went (false) or came back (true)
};

class WindowedGame {
 public:
  /// Opens the window, its GL context and the sound device and attaches to `host`'s
  /// engine. Null and a sentence in `error` when the platform cannot run the game (no
  /// display, no OpenGL ES 3.0 or 3.3 core context). No sound device is not a failure.
  /// `noDisplay` (if given) says whether the failure was the missing display.
  static std::unique_ptr<WindowedGame> open(Host& host, const GameWindowOptions& options, std::string& error,
                                            bool* noDisplay = nullptr);
  WindowedGame(const WindowedGame&) = delete;
  WindowedGame& operator=(const WindowedGame&) = delete;
  ~WindowedGame();

  /// Plays until the window is closed, Escape is pressed or `frames` frames have run. With
  /// a screenshot asked for, the frame clock is fixed at 1/60 s (the picture is then the
  /// same on every machine) and the last frame is saved. Returns why the screenshot could
  /// not be written, or nothing.
  std::optional<std::string> run();
  /// Whether run() ended because the display was lost: nothing may touch the window then,
  /// so the caller saves, logs and ends the process without destroying it.
  static bool displayLost();

  /// Plays a recorded run (replay_loop.h): its frames drive the engine, the player's keys
  /// and pad only pause, step and speed it, and a line says how it plays. Until the player
  /// closes the window; with a screenshot asked for, until the last recorded frame, which
  /// is saved. `ended` runs once, after the last recorded frame. Returns why the
  /// screenshot could not be written, or nothing.
  std::optional<std::string> runReplay(replay::Player& player, uint64_t total, std::function<void()> ended);

  /// The attract demo: `step` runs before every frame until it returns false or a key, a
  /// button or a tap ends it; then `ended` runs and the title screen opens.
  void setAttract(std::function<bool()> step, std::function<void()> ended);

 private:
  WindowedGame(Host& host, GameWindowOptions options);
  /// The scene, its UI and the HUD; `focusPaused`: with the pause of a window that is away.
  void render(bool focusPaused = false);
  /// A line over the scene for 2 s of frames (a link that did not open).
  void showNotice(std::string text);
  void saveRequestedScreenshot();
  void applySettings();
  /// Loads the catalogue of a language setting ("": the environment's) for the overlay.
  void useLanguage(const std::string& setting);
  void drawLoading(std::string_view stage, double done);
  void drawPaused();
  /// Escape that the scene's buttons did not answer: asks about the title, or true when the
  /// game should end.
  bool escape();
  /// Acts on the answer to the question, once given.
  void answerQuestion();
  void endAttract();
  bool toTitle();

  Host& host_;
  Engine& engine_;
  GameWindowOptions options_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<TextureCache> images_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<UiOverlay> overlay_;
  Messages messages_;           ///< the player's language, for the overlay
  std::string messagesFor_;     ///< the language setting messages_ was loaded for
  bool languageLoaded_ = false;
  std::unique_ptr<Hud> hud_;
  std::unique_ptr<InputBridge> input_;
  std::unique_ptr<SdlSoundOutput> sound_;
  std::unique_ptr<DesktopOpener> opener_;
  SceneDrawList drawList_;
  SoundKit* soundKit_ = nullptr;
  CameraKit* cameraKit_ = nullptr;
  GuidanceKit* guidance_ = nullptr;
  ParticleKit* particles_ = nullptr;
  std::function<bool()> attractStep_;
  std::function<void()> attractEnded_;
  uint64_t appliedSettings_ = UINT64_MAX;
  std::map<std::string, Color, std::less<>> ownPaint_;  // materials' own colours, while high contrast paints them
  bool placed_ = false;            // the window's placement was applied once
  bool placedFullscreen_ = false;
  int placedWidth_ = 0, placedHeight_ = 0;
  uint64_t hintScene_ = 0;         // the scene the hint was last started for
  double hintUntil_ = 0;           // seconds on SDL's counter
  double lastLoadingDraw_ = -1;
  std::string notice_;             // the notice shown while noticeLeft_ > 0
  std::string replayLine_;         // a replay's line; empty: not a replay
  double noticeLeft_ = 0;          // seconds of frames (unscaled game time) left to show it
  bool loaded_ = false;            // a load finished since the last frame's step 10
  bool asking_ = false;            // "Back to the title?" waits for an answer
  bool attached_ = false;
};

}  // namespace terminus::sdl
