#include "app/terminal_text.h"

#include <cstdlib>
#include <string>

#include "engine/content_dir.h"

namespace terminus::app {

Messages terminalMessages(const std::filesystem::path& content) {
  const auto get = [](const char* name) { return static_cast<const char*>(std::getenv(name)); };
  std::filesystem::path folder = content;
  std::string error;
  if (folder.empty()) {
    const char* env = std::getenv(kContentEnvironment);
    if (auto found = findContent({.option = {},
                                  .environment = env ? env : "",
                                  .executable = runningExecutable(),
                                  .installedRelative = TERMINUS_INSTALLED_CONTENT},
                                 error))
      folder = found->path;
  }
  Messages m;
  // A catalogue that cannot be read leaves the terminal in English, said nowhere: the
  // window's log says it when the game runs.
  m.use(localeFolder(folder, runningExecutable()), languageFromEnvironment(get), error);
  return m;
}

}  // namespace terminus::app
