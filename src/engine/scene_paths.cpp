/*
 * Turns a path written in content into a real file under the content folder, or into a reason why
 * not, and reads such files. A path is judged first by its text and again once links are followed,
 * since only the second look shows where the file lies. Callers resolve a path first, then pass
 * the result to contentRelative for its name and to readContentFile for its bytes; the latter is
 * not given the root, so the place must be settled before.
 */
#include "engine/scene_paths.h"

#include <system_error>

#include "engine/regular_file.h"

namespace terminus {

namespace fs = std::filesystem;

namespace {

// Lexically inside: the relative path from `root` neither climbs out nor is empty.
bool inside(const fs::path& root, const fs::path& p) {
  // Whole path elements are compared, not characters: from /content, /content2/a.json gives
  // ../content2/a.json and is refused, while /content itself gives "." and passes.
  fs::path rel = p.lexically_relative(root);
  if (rel.empty()) return false;
  return *rel.begin() != "..";
}

// "/a/b/" and "/a/b" are the same folder; lexically_relative would not think so.
fs::path folder(const fs::path& p) {
  fs::path n = p.lexically_normal();
  return n.has_filename() ? n : n.parent_path();
}

}  // namespace

std::optional<fs::path> resolveContentPath(const fs::path& root, std::string_view written, std::string& error) {
  if (written.empty()) {
    error = "expected a path inside the content folder, got an empty text";
    return std::nullopt;
  }
  if (written.find('\0') != std::string_view::npos) {
    error = "a path may not hold a NUL character";
    return std::nullopt;
  }
  fs::path p{std::string(written)};
  // Each element is compared whole, so a..b.json passes, while a/../b.json is refused even though
  // it would stay inside.
  for (const auto& part : p)
    if (part == "..") {
      error = "'" + std::string(written) + "' leaves the content folder ('..' is not allowed)";
      return std::nullopt;
    }
  std::error_code ec;
  fs::path realRoot = folder(fs::weakly_canonical(root, ec));
  if (ec) {
    error = "the content folder '" + root.string() + "' cannot be opened";
    return std::nullopt;
  }
  fs::path candidate = p.is_absolute() ? p : root / p;
  fs::path plainRoot = folder(fs::absolute(root, ec));
  // With a root /content that links to /data/content, an absolute path under either spelling
  // passes here.
  if (p.is_absolute() && !inside(plainRoot, p.lexically_normal()) && !inside(realRoot, p.lexically_normal())) {
    error = "'" + std::string(written) + "' is outside the content folder";
    return std::nullopt;
  }
  // weakly_canonical accepts a path whose last elements do not exist, so a missing file still
  // resolves and fails only when it is read.
  fs::path real = fs::weakly_canonical(candidate, ec);
  if (ec) {
    error = "'" + std::string(written) + "' cannot be resolved: " + ec.message();
    return std::nullopt;
  }
  if (!inside(realRoot, real)) {
    error = "'" + std::string(written) + "' resolves outside the content folder (through a symbolic link)";
    return std::nullopt;
  }
  return real;
}

std::optional<fs::path> fixedContentFile(const fs::path& root, std::string_view name, std::string& error) {
  std::string why;
  if (auto p = resolveContentPath(root, name, why)) return p;
  error = (root / name).string() + ": \"\": " + why;
  return std::nullopt;
}

std::string contentRelative(const fs::path& root, const fs::path& resolved) {
  std::error_code ec;
  fs::path realRoot = folder(fs::weakly_canonical(root, ec));
  fs::path rel = resolved.lexically_relative(ec ? root : realRoot);
  return rel.empty() ? resolved.generic_string() : rel.generic_string();
}

std::optional<std::string> readContentFile(const fs::path& file, std::string& error) {
  FileRead read = readRegularFile(file, kMaxContentFileBytes);
  if (read.fault == FileFault::TooLarge)
    read.error = "is too large (" + std::to_string(read.size) +
                 " bytes; content files are at most " + std::to_string(kMaxContentFileBytes) + ")";
  if (!read.text) error = read.error;
  return std::move(read.text);
}

}  // namespace terminus
