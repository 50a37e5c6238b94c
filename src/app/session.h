#pragma once
// A game session of the app's commands: the Host with the player's store under the profile
// folder, the log file beside it, and the asset manifest read.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.h"
#include "engine/host.h"
#include "engine/sqlite_prefs_store.h"

namespace terminus::app {

struct Session {
  std::filesystem::path dataFolder;
  SqlitePrefsStore* store = nullptr;  // owned by the host
  std::unique_ptr<Host> host;
};

/// Opens the store and the log under the profile folder, makes the Host with every kit and
/// reads the content's asset manifest. On a bad manifest the error is logged and returned.
std::optional<std::string> openSession(const Options& o, Session& out, bool echo);

}  // namespace terminus::app
