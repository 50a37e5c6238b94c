// The layers, checked: every #include "..." of every source under src/ against the table of
// allowed edges in docs/architecture.md (between the "layers" markers). The build already
// refuses most forbidden includes (each layer compiles against a folder of only what it may
// see); this test names every forbidden edge at once, including those between game folders,
// which share one include folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = TERMINUS_SOURCE_DIR;

/// Folder -> the folders it may include ("own" stands for the folder itself).
using EdgeTable = std::map<std::string, std::set<std::string>>;

std::string trim(std::string s) {
  const char* ws = " \t`";
  s.erase(0, s.find_first_not_of(ws));
  s.erase(s.find_last_not_of(ws) + 1);
  return s;
}

std::vector<std::string> splitList(const std::string& cell) {
  std::vector<std::string> out;
  std::stringstream in(cell);
  for (std::string item; std::getline(in, item, ',');)
    if (auto t = trim(item); !t.empty()) out.push_back(t);
  return out;
}

EdgeTable readTable(std::string& error) {
  std::ifstream in(kSource / "docs" / "architecture.md");
  EdgeTable table;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("<!-- layers:begin -->") != std::string::npos) inside = true;
    if (line.find("<!-- layers:end -->") != std::string::npos) break;
    if (!inside || line.rfind("|", 0) != 0 || line.find("---") != std::string::npos) continue;
    std::vector<std::string> cells;
    std::stringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(trim(cell));
    if (cells.size() < 2 || cells[0] == "folder") continue;
    for (const auto& from : splitList(cells[0]))
      for (const auto& to : splitList(cells[1])) table[from].insert(to == "own" ? from : to);
  }
  if (table.empty()) error = "docs/architecture.md has no table of allowed includes between the layers markers";
  return table;
}

/// The table's folder a path under src/ belongs to: the longest row that is a prefix.
std::string folderOf(const std::string& relative, const EdgeTable& table) {
  std::string best;
  for (const auto& [folder, allowed] : table)
    if (relative.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
  return best;
}

TEST(Layering, EveryIncludeFollowsTheTableOfAllowedEdges) {
  std::string error;
  EdgeTable table = readTable(error);
  ASSERT_TRUE(error.empty()) << error;

  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> forbidden;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "src")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    ++files;
    const std::string relative = fs::relative(entry.path(), kSource / "src").generic_string();
    const std::string from = folderOf(relative, table);
    if (from.empty()) {
      forbidden.push_back("src/" + relative + ": its folder is not in the table");
      continue;
    }
    std::ifstream in(entry.path());
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
      ++lineNumber;
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1];
      const std::string where = "src/" + relative + ":" + std::to_string(lineNumber) + " includes \"" + target + "\"";
      if (target.find("..") != std::string::npos) {
        forbidden.push_back(where + ": includes name their folder from src/, never with ..");
        continue;
      }
      const std::string to = folderOf(target, table);
      if (to.empty()) {
        forbidden.push_back(where + ": a folder the table does not know");
      } else if (!table[from].count(to)) {
        std::string allowed;
        for (const auto& a : table[from]) allowed += (allowed.empty() ? "" : ", ") + a;
        forbidden.push_back(where + ": " + from + " may include only " + allowed);
      }
    }
  }
  EXPECT_GT(files, 0);
  std::string report;
  for (const auto& f : forbidden) report += f + "\n";
  EXPECT_TRUE(forbidden.empty()) << forbidden.size() << " forbidden edges:\n" << report;
}

}  // namespace
