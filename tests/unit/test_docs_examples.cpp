// The docs' examples are real files: every fenced block that a "<!-- file: PATH -->" line
// introduces in docs/*.md or README.md must be that file, word for word. The files
// themselves run in the tests (docs/examples/*.play are play-tests), so an example in the
// docs never stops working unseen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = TERMINUS_SOURCE_DIR;

std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Example {
  fs::path doc;
  int line;
  std::string file;
  std::string shown;
};

std::vector<Example> examplesIn(const fs::path& doc) {
  std::vector<Example> out;
  std::istringstream in(slurp(doc));
  const std::string marker = "<!-- file: ";
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.rfind(marker, 0) != 0) continue;
    Example e{doc, number, line.substr(marker.size(), line.find(" -->") - marker.size()), ""};
    std::string fence;
    if (std::getline(in, fence)) ++number;
    if (fence.rfind("```", 0) != 0) {
      e.shown = "(no fenced block follows the marker)";
      out.push_back(e);
      continue;
    }
    for (std::string body; std::getline(in, body);) {
      ++number;
      if (body.rfind("```", 0) == 0) break;
      e.shown += body + "\n";
    }
    out.push_back(e);
  }
  return out;
}

TEST(DocsExamples, EveryShownFileIsTheFileItself) {
  std::vector<fs::path> docs{kSource / "README.md"};
  for (const auto& e : fs::directory_iterator(kSource / "docs"))
    if (e.path().extension() == ".md") docs.push_back(e.path());
  int shown = 0;
  for (const auto& doc : docs)
    for (const Example& e : examplesIn(doc)) {
      ++shown;
      SCOPED_TRACE(fs::relative(doc, kSource).string() + ":" + std::to_string(e.line) + " shows " + e.file);
      ASSERT_TRUE(fs::is_regular_file(kSource / e.file)) << "the file does not exist";
      EXPECT_EQ(e.shown, slurp(kSource / e.file));
    }
  EXPECT_GT(shown, 0) << "no doc shows an example file";
}

}  // namespace
