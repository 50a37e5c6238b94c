/*
 * Resolves a name written in content to a path under the content folder and reads that file whole,
 * with a reason in words when either fails.
 */
#include "backends/sdl/content_file.h"

#include "engine/regular_file.h"

namespace terminus::sdl {

namespace fs = std::filesystem;

namespace {

// Compares path text only: from /c, /c/a.wav gives a.wav and passes, while /x gives ../x and
// fails. The root itself gives a single dot and passes.
bool inside(const fs::path& root, const fs::path& p) {
  auto rel = p.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

std::optional<fs::path> contentFile(const fs::path& contentRoot, const std::string& relative, std::string& why) {
  fs::path name(relative);
  if (relative.empty()) {
    why = "no file is named";
    return std::nullopt;
  }
  if (name.is_absolute() || name.has_root_name()) {
    why = "'" + relative + "' is not relative to the content folder";
    return std::nullopt;
  }
  std::error_code ec;
  fs::path root = fs::weakly_canonical(contentRoot, ec);
  if (ec) root = contentRoot.lexically_normal();
  fs::path full = (root / name).lexically_normal();
  fs::path real = fs::weakly_canonical(full, ec);
  // The first test catches a name that climbs out through "..", the second one that leaves through
  // a link.
  if (!inside(root, full) || (!ec && !inside(root, real))) {
    why = "'" + relative + "' is outside the content folder";
    return std::nullopt;
  }
  return full;
}

std::optional<std::string> readContentMedia(const fs::path& contentRoot, const std::string& relative, std::string& why) {
  auto path = contentFile(contentRoot, relative, why);
  if (!path) return std::nullopt;
  FileRead read = readRegularFile(*path, kMaxMediaFileBytes);
  if (!read.text) why = "'" + relative + "' " + read.error;
  return std::move(read.text);
}

}  // namespace terminus::sdl
