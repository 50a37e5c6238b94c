/*
 * Picks the one folder that content is read from. findContent works only from the ContentSearch
 * its caller fills in, so it reads neither the command line nor the environment itself;
 * runningExecutable can supply the executable's path. The first source that is given settles the
 * search: if its folder is missing the result is an error, never a fall through to the next
 * source. Nothing is kept between calls.
 */
#include "engine/content_dir.h"

#include <system_error>

#include "engine/regular_file.h"

namespace terminus {

namespace fs = std::filesystem;

namespace {

// Makes the path absolute and resolves "." and ".." by text alone, so symbolic links are not
// followed. "/a/b/../c/" becomes "/a/c/", which has no filename, so parent_path gives "/a/c". The
// root "/" has no relative part and is kept as it is.
fs::path normal(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  fs::path n = (ec ? p : abs).lexically_normal();
  return n.has_filename() || !n.has_relative_path() ? n : n.parent_path();  // "dir/" -> "dir"
}

bool isFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

/// The folder a marker names: its first line, relative to the marker's folder if it is not
/// absolute. Empty when the line is empty.
fs::path markedFolder(const fs::path& marker) {
  FileRead read = readRegularFile(marker, 64u << 10);
  // Without a newline, find gives npos and substr takes the whole text. A marker that cannot be
  // read counts as an empty line.
  std::string line = read.text ? read.text->substr(0, read.text->find('\n')) : std::string();
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  if (line.empty()) return {};
  fs::path named = line;
  return named.is_absolute() ? named : marker.parent_path() / named;
}

}  // namespace

const char* describe(ContentFolder::From from) {
  switch (from) {
    case ContentFolder::From::Option: return "--content";
    case ContentFolder::From::Environment: return kContentEnvironment;
    case ContentFolder::From::BuildTree: return "build tree";
    case ContentFolder::From::Installed: return "installed";
  }
  return "?";
}

std::optional<ContentFolder> findContent(const ContentSearch& search, std::string& error) {
  auto named = [&](const fs::path& folder, ContentFolder::From from,
                   const std::string& what) -> std::optional<ContentFolder> {
    fs::path path = normal(folder);
    if (isFolder(path)) return ContentFolder{path, from};
    error = what + " names the content folder " + path.string() + ", which is not a folder";
    return std::nullopt;
  };
  if (!search.option.empty()) return named(search.option, ContentFolder::From::Option, "--content");
  if (!search.environment.empty())
    return named(search.environment, ContentFolder::From::Environment, kContentEnvironment);
  if (search.executable.empty()) {
    error = "no content folder: the game cannot tell where its executable is; give --content DIR";
    return std::nullopt;
  }

  const fs::path exeDir = normal(search.executable).parent_path();
  const fs::path marker = exeDir / kBuildTreeMarker;
  if (std::error_code ec; fs::is_regular_file(marker, ec)) {
    fs::path folder = markedFolder(marker);
    if (folder.empty()) {
      error = "the build tree's marker " + marker.string() + " is empty; configure the build again";
      return std::nullopt;
    }
    return named(folder, ContentFolder::From::BuildTree, "the build tree's marker " + marker.string());
  }

  // "/opt/t/bin" joined with "../share/terminus" gives "/opt/t/share/terminus". An empty relative
  // path would leave the executable's own folder, which exists, so the test below rules that out
  // first.
  fs::path installed = (exeDir / search.installedRelative).lexically_normal();
  if (!search.installedRelative.empty() && isFolder(installed)) return ContentFolder{installed, ContentFolder::From::Installed};
  error = "no content folder: " + installed.string() + " (the installed content beside " +
          normal(search.executable).string() + ") is not a folder; install the game with cmake --install, or give --content DIR";
  return std::nullopt;
}

fs::path runningExecutable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

}  // namespace terminus
