#pragma once
// The player's settings: window, volumes and key bindings, kept in
// $XDG_CONFIG_HOME/terminus/settings.json (by default ~/.config/terminus/settings.json).
//
//   - Saving writes a temporary file in the same folder (settings.json.tmp-<pid>), fsyncs
//     it, renames it over the settings file and fsyncs the folder: a crash or a kill at any
//     moment leaves either the old file or the new one, whole. Reading removes temporary
//     files whose process is gone.
//   - A file that cannot be read as settings is moved aside (settings.json.damaged-<UTC
//     time>), never overwritten or deleted; the defaults are used and the problem is said
//     once.
//   - A file that cannot be read (permissions, not a regular file) is left in place, and
//     a read-only one is read; the game does not replace either (the player said no), and
//     says once that settings will not be saved. A file over 1 MiB counts as damaged.
//   - A missing file is the defaults, silently: the first run has none.
//
// Settings (the class) is the engine's live copy: the settings screen changes it, the
// windowed backend applies it (window, volumes, keys) when its serial moves, and every
// change is saved at once when there is a file (playtests and tests have none).
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace terminus {

/// What a bound key does: it stands for one of the keys the game's scripts read.
enum class Action { Throttle, Brake, SteerLeft, SteerRight, Handbrake, CameraView };
inline constexpr size_t kActionCount = 6;

struct ActionInfo {
  Action action;
  const char* name;   ///< in the settings file: "throttle"
  const char* title;  ///< on the settings screen: "Throttle"
  Key gameKey;        ///< the key the scripts read for it, and its default binding
};
/// Every action, in settings-screen order.
extern const std::array<ActionInfo, kActionCount> kActions;
const ActionInfo& actionInfo(Action a);

/// Which key the player presses for each action. A key bound to an action stands for the
/// action's game key; a game key that was bound away from its action stands for nothing (so
/// rebinding moves the action); every other key is itself (W A S D, the letters and digits).
struct KeyMap {
  std::array<Key, kActionCount> keys = defaults();

  static std::array<Key, kActionCount> defaults();
  Key of(Action a) const { return keys[size_t(a)]; }
  /// Binds `key` to `a`; an action that had `key` takes `a`'s old key (a swap). False for
  /// keys that cannot be bound: Escape (back, quit) and keys the game has no name for.
  bool bind(Action a, Key key);
  /// What the game sees when the player presses `physical`; nothing when it was bound away.
  std::optional<Key> translate(Key physical) const;
  bool operator==(const KeyMap&) const = default;
};

/// How many small particles the game shows: "full", "reduced" (half) or "off".
enum class ParticleLevel { Off, Reduced, Full };
inline float particleDensity(ParticleLevel level) {
  return level == ParticleLevel::Full ? 1.0f : level == ParticleLevel::Reduced ? 0.5f : 0.0f;
}

/// The interface sizes a player can choose, in percent of the size the layout was made for;
/// the HUD, the panels and the touch controls follow it (engine/ui_layout.h, scaleUi).
inline constexpr std::array<int, 6> kUiScaleSteps{75, 100, 125, 150, 175, 200};
/// Captions for what is only heard (a stop's announcement, the thank-you, the clock's
/// warning): "auto" shows them while the effects cannot be heard (their volume or the
/// master volume at 0), "on" and "off" always and never.
enum class Captions { Auto, On, Off };

inline constexpr int kMinWindowWidth = 640, kMinWindowHeight = 360;
inline constexpr int kMaxWindowWidth = 7680, kMaxWindowHeight = 4320;

struct PlayerSettings {
  bool fullscreen = false;
  int width = 1280, height = 720;  ///< the window's size in screen units when not fullscreen
  // Volumes are 0 to 1 in whole hundredths (the file keeps percentages).
  float masterVolume = 1;          ///< times the scripts' own master volume
  float musicVolume = 0.8f;        ///< for clips the manifest marks as music
  float effectsVolume = 1;         ///< for every other clip
  bool ghost = true;               ///< the jeep game's ghost of the best run, and its HUD line
  KeyMap keys;
  ParticleLevel particles = ParticleLevel::Full;  ///< dust, splashes, smoke and confetti
  int uiScale = 100;               ///< percent, one of kUiScaleSteps
  bool highContrast = false;       ///< guidance cues in blue and orange, told apart from grass and road
  std::string language;            ///< a shipped language's code ("de"); empty: the environment's
  Captions captions = Captions::Auto;
  bool operator==(const PlayerSettings&) const = default;
};

/// Whether the window shows the sound's captions with these settings.
inline bool captionsShown(const PlayerSettings& s) {
  return s.captions == Captions::On ||
         (s.captions == Captions::Auto && (s.effectsVolume <= 0 || s.masterVolume <= 0));
}

/// The window sizes the settings screen steps through, those that fit the desktop.
inline constexpr std::array<std::pair<int, int>, 5> kWindowSizes{
    {{1280, 720}, {1600, 900}, {1920, 1080}, {960, 540}, {1024, 576}}};

/// The desktop's usable area in screen units (without panels and docks); 0 x 0: not known
/// (headless, tests), and then every size fits.
struct DesktopArea {
  int width = 0, height = 0;
  bool fits(int w, int h) const { return width <= 0 || height <= 0 || (w <= width && h <= height); }
};
/// kWindowSizes that fit `area`, in their order; the smallest of them when none does.
std::vector<std::pair<int, int>> windowSizesFitting(DesktopArea area);
/// `size` when it fits `area`, else the largest of kWindowSizes that does (the smallest
/// when none does).
std::pair<int, int> fitWindowSize(std::pair<int, int> size, DesktopArea area);

/// A volume as the file keeps it: a whole percentage, 0 to 100.
int volumePercent(float volume);

/// "1280x720" into a size within the bounds above; decimal digits only. Nothing and `error`
/// saying what was wrong otherwise.
std::optional<std::pair<int, int>> parseWindowSize(std::string_view text, std::string& error);

/// $XDG_CONFIG_HOME/terminus/settings.json (an absolute XDG_CONFIG_HOME only), else
/// $HOME/.config/terminus/settings.json. The folder is not created here.
std::filesystem::path settingsFile();

struct SettingsLoad {
  PlayerSettings settings;             ///< what was read, or the defaults
  std::optional<std::string> problem;  ///< why the file was not used (it was moved aside), or is not saved
  bool saveable = true;                ///< false: the file stays as it is; changes are not saved this run
};
/// Largest settings file read (bytes); a larger one is set aside like a damaged one.
inline constexpr std::size_t kMaxSettingsBytes = 1u << 20;
/// Reads `file`. A missing file gives the defaults and no problem; a damaged one (not JSON,
/// a value out of range, over kMaxSettingsBytes) is moved aside, and the defaults come with
/// the problem said in a sentence. An unreadable file (or a FIFO, a device, a folder) is left
/// in place and a read-only one is read; neither is replaced (`saveable` is false).
SettingsLoad loadSettings(const std::filesystem::path& file);

/// Test seam: called after the temporary file is written and synced and before the rename.
struct SaveHooks {
  std::function<void()> beforeRename{};
};
/// Writes `settings` to `file` (its folder created if missing) through a temporary file and
/// a rename. Nothing, or why it could not; the old file is then untouched.
std::optional<std::string> saveSettings(const std::filesystem::path& file, const PlayerSettings& settings,
                                        const SaveHooks& hooks = {});

/// The settings as JSON text, and back (false and `error` naming the key at fault).
std::string settingsJson(const PlayerSettings& settings);
bool parseSettings(std::string_view text, PlayerSettings& out, std::string& error);

class Logger;

/// The engine's live settings.
class Settings {
 public:
  const PlayerSettings& current() const { return current_; }
  /// Bumped by every change, so the backend can tell when to apply them again.
  uint64_t serial() const { return serial_; }

  /// Where changes are saved; empty: kept in memory only. `saveFolder` is where the game's
  /// progress lives, for the settings screen to show.
  void attachFile(std::filesystem::path file, std::filesystem::path saveFolder, Logger* log);
  const std::filesystem::path& file() const { return file_; }
  const std::filesystem::path& saveFolder() const { return saveFolder_; }
  /// Replaces the settings (start-up, the command line) without saving them.
  void reset(const PlayerSettings& s);
  /// The desktop the window is on (the windowed backend says; the settings screen offers
  /// only sizes that fit it).
  void setDesktopArea(DesktopArea area) { desktop_ = area; }
  DesktopArea desktopArea() const { return desktop_; }
  /// Changes them and saves at once; a failed save is logged once per run and the change
  /// still holds for this run.
  void change(const std::function<void(PlayerSettings&)>& edit);

  /// Key rebinding: the settings screen asks for the next key the player presses.
  void awaitKey(Action a) { awaiting_ = a; ++serial_; }
  std::optional<Action> awaitingKey() const { return awaiting_; }
  /// The pressed key for the awaited action (Escape cancels); true when it was taken.
  bool takeKey(Key k);
  void cancelAwait() { if (awaiting_) { awaiting_.reset(); ++serial_; } }

 private:
  PlayerSettings current_;
  std::filesystem::path file_, saveFolder_;
  Logger* log_ = nullptr;
  std::optional<Action> awaiting_;
  DesktopArea desktop_;
  uint64_t serial_ = 0;
  bool saveWarned_ = false;
};

}  // namespace terminus
