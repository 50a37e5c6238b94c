#pragma once
// The language of what the program says on the terminal (--help, the demo's lines): the
// environment's, as gettext reads it (engine/messages.h). Logs stay English.
#include <filesystem>

#include "engine/messages.h"

namespace terminus::app {

/// The environment's language, its catalogue read from the locale folder of `content`
/// (empty: the content this executable would find without --content). English when that
/// catalogue cannot be read.
Messages terminalMessages(const std::filesystem::path& content = {});

}  // namespace terminus::app
