// The loader's error list, places in content files, paths among objects, and typo
// suggestions.
#include <algorithm>
#include <cctype>

#include "engine/scene_json.h"
#include "engine/scene_model.h"

namespace terminus::scene {

namespace {

// Gathers load faults as text lines, each recorded once, and joins them into one message. A caller
// steps a Where down to the faulty value with at(), and add() prints that place in front of the
// fault, while addPlaced() takes text that already carries its place. Both share seen_ and lines_,
// which message() then lists up to the limit below. findPath() and suggestion() touch none of that
// state and hand their text back to the caller.
constexpr std::size_t kMaxListedErrors = 50;

// Edits (insert, delete, replace, swap two neighbours) from a to b, ignoring case.
std::size_t editDistance(const std::string& a, const std::string& b) {
  // tolower() is undefined for negative values, which plain char can hold for non-ASCII bytes,
  // hence the casts.
  auto same = [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  };
  // d[i][j] is the distance between the first i characters of a and the first j of b; against an
  // empty prefix it is the other prefix's length.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      // A swap counts as one edit: "naem" to "name" costs 1 here, where two replacements would
      // cost 2.
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

Where Where::at(const std::string& key) const { return {file, pointerKey(pointer, key), via}; }
Where Where::at(std::size_t index) const { return {file, pointerIndex(pointer, index), via}; }

// Keeps one value per field: a later value takes the earlier one's slot, so the order of first
// setting stays.
void PartModel::set(FieldValue v) {
  for (auto& f : fields)
    if (f.field == v.field) {
      f = std::move(v);
      return;
    }
  fields.push_back(std::move(v));
}

void Errors::add(const Where& where, const std::string& what) {
  if (full()) return;
  // The same fault in a prefab shows once however many instances carry it.
  if (!seen_.insert({where.file + "\n" + where.pointer, what}).second) return;
  std::string line = where.file + ": " + printedPointer(where.pointer) + ": " + what;
  // `via` is not part of the key in seen_, so the line names just the first instance that reported
  // the fault.
  if (where.via) line += " (in the prefab instance at " + *where.via + ")";
  lines_.push_back(std::move(line));
}

void Errors::addPlaced(const std::string& file, const std::string& placed) {
  if (full() || !seen_.insert({file, placed}).second) return;
  lines_.push_back(file + ": " + placed);
}

std::string Errors::message(const std::string& sceneFile) const {
  if (lines_.size() == 1) return lines_[0];
  std::string out = sceneFile + ": " + std::to_string(lines_.size()) + " errors" +
                    (full() ? " (reading stopped there; there may be more)" : "");
  // With 53 lines this lists 50, and the tail says "... and 3 more".
  for (std::size_t i = 0; i < lines_.size() && i < kMaxListedErrors; ++i) out += "\n  " + lines_[i];
  if (lines_.size() > kMaxListedErrors)
    out += "\n  ... and " + std::to_string(lines_.size() - kMaxListedErrors) + " more";
  return out;
}

ObjectModel* findPath(const std::vector<std::unique_ptr<ObjectModel>>& level, std::string_view path,
                      const std::string& base, std::string& error) {
  const std::vector<std::unique_ptr<ObjectModel>>* here = &level;
  ObjectModel* found = nullptr;
  std::string walked;
  std::string_view rest = path;
  while (true) {
    auto slash = rest.find('/');
    // Without a slash this takes all that is left. An empty name catches "", "/A", "A//B" and "A/"
    // alike.
    std::string_view name = rest.substr(0, slash);
    if (name.empty()) {
      error = "'" + std::string(path) + "' is not a path of object names joined by '/'";
      return nullptr;
    }
    found = nullptr;
    int matches = 0;
    // The loop goes on after the first match, because a name shared by siblings is an error, not a
    // choice of the first.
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
    // Extended only after a match, so an error names the parent in which the search failed.
    walked += (walked.empty() ? "" : "/") + std::string(name);
    if (slash == std::string_view::npos) return found;
    rest = rest.substr(slash + 1);
    here = &found->children;
  }
}

std::string suggestion(const std::string& wrong, const std::vector<std::string>& names) {
  if (wrong.size() > 64) return "";  // no name is that long; not worth comparing
  const std::string* best = nullptr;
  std::size_t bestDistance = 0;
  for (const auto& n : names) {
    std::size_t d = editDistance(wrong, n);
    // On a tie the earlier name stays.
    if (!best || d < bestDistance) {
      best = &n;
      bestDistance = d;
    }
  }
  // About a third of the name may be wrong before it stops looking like a typo.
  if (!best || bestDistance > (best->size() + 2) / 3) return "";
  // For a best name of 4 characters the limit is (4 + 2) / 3 = 2 edits.
  return " (did you mean '" + *best + "'?)";
}

}  // namespace terminus::scene
