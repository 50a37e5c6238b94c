#pragma once
// A game session of the app's commands: the Host with the player's store under the profile
// folder, the log file beside it, and the asset manifest read.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.h"
#include "engine/handover_prefs_store.h"
#include "engine/host.h"
#include "engine/sqlite_prefs_store.h"

namespace terminus {
class FlowScenes;
namespace replay {
class GhostKit;
}
namespace sdl {
class WindowedGame;
}
}  // namespace terminus

namespace terminus::app {

struct Session {
  std::filesystem::path dataFolder;
  SqlitePrefsStore* store = nullptr;  // the player's, owned by the host (or by `demo`); null until opened
  HandoverPrefsStore* demo = nullptr; // the demo's own profile, owned by the host; null for the game
  std::unique_ptr<Host> host;
};

/// Whose saved progress a session plays on.
enum class Profile {
  Player,  ///< the player's store in the profile folder
  Demo,    ///< one of its own in memory; the player's is opened only once Session::demo hands over
};

/// Opens the store and the log under the profile folder, makes the Host with every kit and
/// reads the content's asset manifest. On a bad manifest the error is logged and returned.
/// Session must stay where it is while the host runs.
std::optional<std::string> openSession(const Options& o, Session& out, bool echo, Profile profile = Profile::Player);

/// Windowed runs: the player's settings file read (and said where in the log), the
/// command line's --size and --fullscreen on top for this run. A screenshot uses the
/// defaults, so its picture is the same everywhere.
void usePlayerSettings(const Options& o, Session& session);
/// The game's window on the session's host, sized by its settings; null (and the reason
/// logged) when the platform cannot run it. `flows` gives Escape its way to the title.
/// With `noDisplay` given, a missing display is not logged but said there (the demo then
/// plays headless). `ghosts`, when given, is the jeep game's race the window draws;
/// `focusChanged` hears the window's focus go and come back (the recording keeps it).
std::unique_ptr<sdl::WindowedGame> openWindow(const Options& o, Session& session, FlowScenes* flows,
                                              bool* noDisplay = nullptr, const replay::GhostKit* ghosts = nullptr,
                                              std::function<void(bool)> focusChanged = {});
/// After a window's run() that ended because the display was lost: the scene ends, the
/// store is checkpointed, the loss is logged, and the process ends with kDisplayLost
/// without tearing the window down (every call on a lost display fails or waits).
[[noreturn]] void endWithoutDisplay(Session& session);

}  // namespace terminus::app
