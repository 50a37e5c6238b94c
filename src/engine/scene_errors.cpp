// The loader's error list, places in content files, paths among objects, and typo
// suggestions.
#include <algorithm>
#include <cctype>

#include "engine/scene_json.h"
#include "engine/scene_spec.h"

namespace terminus::scene {

namespace {

constexpr std::size_t kMaxListedErrors = 50;

std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t up = row[j];
      bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

Where Where::at(const std::string& key) const { return {file, pointerKey(pointer, key), via}; }
Where Where::at(std::size_t index) const { return {file, pointerIndex(pointer, index), via}; }

void PartSpec::set(FieldValue v) {
  for (auto& f : fields)
    if (f.field == v.field) {
      f = std::move(v);
      return;
    }
  fields.push_back(std::move(v));
}

void Errors::add(const Where& where, const std::string& what) {
  // The same fault in a prefab shows once however many instances carry it.
  if (!seen_.insert({where.file + "\n" + where.pointer, what}).second) return;
  std::string line = where.file;
  if (!where.pointer.empty()) line += ": " + where.pointer;
  line += ": " + what;
  if (where.via) line += " (in the prefab instance at " + *where.via + ")";
  lines_.push_back(std::move(line));
}

std::string Errors::message(const std::string& sceneFile) const {
  if (lines_.size() == 1) return lines_[0];
  std::string out = sceneFile + ": " + std::to_string(lines_.size()) + " errors";
  for (std::size_t i = 0; i < lines_.size() && i < kMaxListedErrors; ++i) out += "\n  " + lines_[i];
  if (lines_.size() > kMaxListedErrors) out += "\n  ... and " + std::to_string(lines_.size() - kMaxListedErrors) + " more";
  return out;
}

NodeSpec* findPath(const std::vector<std::unique_ptr<NodeSpec>>& level, std::string_view path, const std::string& base,
                   std::string& error) {
  const std::vector<std::unique_ptr<NodeSpec>>* here = &level;
  NodeSpec* found = nullptr;
  std::string walked;
  std::string_view rest = path;
  while (true) {
    auto slash = rest.find('/');
    std::string_view name = rest.substr(0, slash);
    if (name.empty()) {
      error = "'" + std::string(path) + "' is not a path of object names joined by '/'";
      return nullptr;
    }
    found = nullptr;
    int matches = 0;
    for (const auto& n : *here)
      if (n->name == name && matches++ == 0) found = n.get();
    std::string where = walked.empty() ? base : "'" + walked + "'";
    if (matches == 0) {
      error = "no object '" + std::string(name) + "' in " + where;
      return nullptr;
    }
    if (matches > 1) {
      error = where + " holds " + std::to_string(matches) + " objects named '" + std::string(name) +
              "'; give the one you mean an id and refer to it as '#id'";
      return nullptr;
    }
    walked += (walked.empty() ? "" : "/") + std::string(name);
    if (slash == std::string_view::npos) return found;
    rest = rest.substr(slash + 1);
    here = &found->children;
  }
}

std::string suggestion(const std::string& wrong, const std::vector<std::string>& names) {
  const std::string* best = nullptr;
  std::size_t bestDistance = 0;
  for (const auto& n : names) {
    std::size_t d = editDistance(wrong, n);
    if (!best || d < bestDistance) {
      best = &n;
      bestDistance = d;
    }
  }
  // A third of the name may be wrong, at least one letter, before it stops looking like a typo.
  if (!best || bestDistance > std::max<std::size_t>(1, best->size() / 3)) return "";
  return " (did you mean '" + *best + "'?)";
}

}  // namespace terminus::scene
