#include "engine/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace terminus {

namespace fs = std::filesystem;

namespace {

fs::path homeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Services and some launchers start the game without HOME.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return {};
}

}  // namespace

fs::path dataDir(const fs::path& profileOverride) {
  fs::path dir;
  if (!profileOverride.empty()) {
    dir = profileOverride;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    // The XDG rules say a relative value is to be ignored.
    dir = fs::path(xdg) / "terminus";
  } else if (fs::path home = homeDir(); !home.empty()) {
    dir = home / ".local" / "share" / "terminus";
  } else {
    dir = "terminus-data";  // no home at all: beside where the game was started
  }
  std::error_code ec;
  if (fs::path abs = fs::absolute(dir, ec); !ec) dir = abs.lexically_normal();
  fs::create_directories(dir, ec);
  return dir;
}

}  // namespace terminus
