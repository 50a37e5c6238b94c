#pragma once
// The data folder: where the saved progress and the log live. One folder per player (or per
// play-test run, through --profile).
#include <filesystem>

namespace terminus {

/// The store's file inside the data folder.
inline constexpr const char* kStoreFileName = "progress.db";
/// The game's log file inside the data folder.
inline constexpr const char* kLogFileName = "terminus.log";

/// The data folder, created if missing: `profileOverride` when not empty (--profile DIR),
/// else $XDG_DATA_HOME/terminus (an absolute XDG_DATA_HOME only), else
/// $HOME/.local/share/terminus (the account's home when HOME is unset). A folder that cannot
/// be created is still returned: the store and the log say so when they cannot use it.
std::filesystem::path dataDir(const std::filesystem::path& profileOverride);

}  // namespace terminus
