#include "engine/data_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

bool makePrivateFolders(const fs::path& dir, std::error_code& ec) {
  ec.clear();
  fs::path sofar;
  for (const fs::path& part : dir) {
    sofar /= part;
    // The XDG rules ask for 0700 on every folder the program has to make.
    if (::mkdir(sofar.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
      ec.assign(errno, std::generic_category());
      return false;
    }
  }
  if (!fs::is_directory(dir, ec)) {
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  return true;
}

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
  makePrivateFolders(dir, ec);
  return dir;
}

}  // namespace terminus
