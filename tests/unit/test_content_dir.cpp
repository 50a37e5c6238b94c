// Finding the content folder: --content, then TERMINUS_CONTENT, then a build tree's marker
// beside the executable, then the installed content relative to the executable.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content_dir.h"
#include "temp_folder.h"

namespace {

using namespace terminus;
namespace fs = std::filesystem;
using From = ContentFolder::From;

// Under one temporary folder:
//   prefix/bin/terminus, prefix/share/terminus/        an installed game
//   build/terminus, build/terminus-build-tree -> src/content, src/content/
//   mixed/bin/terminus + marker -> src/content, mixed/share/terminus/   a build tree in a prefix
//   bare/bin/terminus                                  an executable without content
//   other/                                             a folder named on purpose
struct Layout {
  // Declared before root, because members are initialised in declaration order and root copies
  // tmp.path.
  terminus::test::TempFolder tmp{"terminus-content"};
  fs::path root = tmp.path;

  Layout() {
    // The folder moved-away is left out on purpose, so the marker written in stale points at
    // nothing.
    for (const char* folder : {"prefix/bin", "prefix/share/terminus", "build", "src/content", "mixed/bin",
                               "mixed/share/terminus", "bare/bin", "other", "stale"})
      fs::create_directories(root / folder);
    // Empty files are enough: the tests only pass these paths to findContent and never run them.
    for (const char* exe : {"prefix/bin/terminus", "build/terminus", "mixed/bin/terminus", "bare/bin/terminus"})
      std::ofstream(root / exe) << "";
    // The line ends in a newline that the expected path lacks, so the lookup has to drop it for
    // the paths to compare equal.
    std::ofstream(root / "build" / kBuildTreeMarker) << (root / "src/content").string() << "\n";
    std::ofstream(root / "mixed/bin" / kBuildTreeMarker) << (root / "src/content").string() << "\n";
    std::ofstream(root / "stale" / kBuildTreeMarker) << (root / "moved-away/content").string() << "\n";
  }
};

// Each row gives findContent its sources directly, so the result does not depend on the real
// environment or on where the test binary lies.
TEST(ContentDir, FirstThatAppliesWins) {
  Layout l;
  // Counted from the executable's folder: prefix/bin plus ../share/terminus normalises to
  // prefix/share/terminus.
  const fs::path installedRelative = "../share/terminus";
  struct Case {
    const char* name;
    fs::path option, environment, executable;
    fs::path expected;
    From from;
  };
  // Rows about precedence keep a lower source usable as well, so only the order decides. In the
  // first, the option, the environment and the marker beside build/terminus all name existing
  // folders. In the last, build/../other/ must come back as other without its trailing slash,
  // since fs::path counts that slash as a difference.
  const Case cases[] = {
      {"--content beats everything", l.root / "other", l.root / "src/content", l.root / "build/terminus",
       l.root / "other", From::Option},
      {"TERMINUS_CONTENT beats the marker", "", l.root / "other", l.root / "build/terminus", l.root / "other",
       From::Environment},
      {"a build tree reads the source content", "", "", l.root / "build/terminus", l.root / "src/content",
       From::BuildTree},
      {"installed: relative to the executable", "", "", l.root / "prefix/bin/terminus",
       l.root / "prefix/share/terminus", From::Installed},
      {"a marker beats installed content", "", "", l.root / "mixed/bin/terminus", l.root / "src/content",
       From::BuildTree},
      {"paths are normalised", l.root / "build/../other/", "", l.root / "prefix/bin/terminus", l.root / "other",
       From::Option},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto got = findContent({.option = c.option,
                            .environment = c.environment,
                            .executable = c.executable,
                            .installedRelative = installedRelative},
                           error);
    // ASSERT rather than EXPECT, because the next lines dereference got; a failure here also ends
    // the remaining rows.
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(got->path, c.expected.lexically_normal());
    EXPECT_EQ(got->from, c.from);
  }
}

// A source that is named but missing must end the search with an error, not fall through to the
// next one.
TEST(ContentDir, MissingFoldersAreNamedNotSkipped) {
  Layout l;
  struct Case {
    const char* name;
    fs::path option, environment, executable;
    std::vector<std::string> phrases;  // all in the error
  };
  // The first two rows have good content further down the order, in other or
  // prefix/share/terminus, so a fall-through would succeed and fail the test. The stale row must
  // name both the marker and its target, and the last has no executable to search from, leaving
  // only the advice to pass --content.
  const Case cases[] = {
      {"--content names no folder", l.root / "nowhere", l.root / "other", l.root / "prefix/bin/terminus",
       {"--content", (l.root / "nowhere").string(), "not a folder"}},
      {"TERMINUS_CONTENT names no folder", "", l.root / "nowhere", l.root / "prefix/bin/terminus",
       {"TERMINUS_CONTENT", (l.root / "nowhere").string()}},
      {"the marker names a folder that moved", "", "", l.root / "stale/terminus",
       {(l.root / "stale" / kBuildTreeMarker).string(), (l.root / "moved-away/content").string()}},
      {"no installed content", "", "", l.root / "bare/bin/terminus",
       {(l.root / "bare/share/terminus").string(), "cmake --install", "--content DIR"}},
      {"the executable is unknown", "", "", "", {"--content DIR"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto got = findContent({.option = c.option,
                            .environment = c.environment,
                            .executable = c.executable,
                            .installedRelative = "../share/terminus"},
                           error);
    // The path is streamed only when the expectation fails, which is when got holds a value.
    EXPECT_FALSE(got) << got->path;
    for (const auto& phrase : c.phrases) EXPECT_NE(error.find(phrase), std::string::npos) << phrase << " in: " << error;
  }
}

TEST(ContentDir, RunningExecutableIsThisTest) {
  fs::path exe = runningExecutable();
  EXPECT_TRUE(exe.is_absolute()) << exe;
  // is_regular_file follows symbolic links, so a link to the binary would pass too.
  EXPECT_TRUE(fs::is_regular_file(exe)) << exe;
}

}  // namespace
