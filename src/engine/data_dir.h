#pragma once
// The data folder: where the saved progress and the log live. One folder per player (or per
// play-test run, through --profile).
#include <filesystem>
#include <system_error>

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

/// Creates `dir` and every missing folder above it for the user alone (mode 0700: progress and
/// logs are nobody else's business). Folders that exist keep their permissions. True when
/// `dir` is a folder afterwards; else `ec` says why.
bool makePrivateFolders(const std::filesystem::path& dir, std::error_code& ec);

}  // namespace terminus
