// The engine log's file: repeated lines said once with their count, and a long log moved
// aside at the next start instead of growing with every session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/log.h"
#include "platform/debug_log.h"
#include "temp_folder.h"

namespace terminus {
namespace {

namespace fs = std::filesystem;

// Reads the whole file into one string. A file that can't be opened gives an empty string, so a
// missing log shows up as a failed comparison.
std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The inner block ends the logger's life before the file is read: the count of the last repeated
// line is written when the log closes, so reading earlier would miss it.
TEST(LogFile, RepeatedLinesAreCountedInTheFileAndKeptWholeInMemory) {
  test::TempFolder dir;
  fs::path file = dir.path / "terminus.log";
  {
    Logger log;
    log.setQuiet(true);
    ASSERT_TRUE(log.openFile(file));
    // The first of the 600 goes to the file at once and the other 599 are held as a count, written
    // when a different line arrives.
    for (int i = 0; i < 600; ++i) log.info("LOG", "0");
    log.info("LOG", "1cuurent index");
    log.info("LOG", "1cuurent index");
    log.warning("STORE", "slow");   // the same text at another level is another line
    log.info("STORE", "slow");
    log.info("SCENE", "loaded");
    log.info("SCENE", "loaded");    // said when the log closes
    // Memory doesn't fold repeats: 600 + 2 + 2 + 2 = 606 lines.
    EXPECT_EQ(log.lines().size(), 606u);
  }
  EXPECT_EQ(readText(file),
            "LOG: 0\n"
            "LOG: the line above 599 more times\n"
            "LOG: 1cuurent index\n"
            "LOG: the line above 1 more time\n"
            "WARNING STORE: slow\n"
            "STORE: slow\n"
            "SCENE: loaded\n"
            "SCENE: the line above 1 more time\n");
}

TEST(LogFile, ALongLogIsMovedAsideAtOpenAndAShortOneIsAppendedTo) {
  test::TempFolder dir;
  fs::path file = dir.path / "terminus.log", older = dir.path / "terminus.log.1";
  {
    // The unnamed stream closes at the end of this statement, so its text is on disk before the
    // logger opens the same file.
    std::ofstream(file) << "session 1\n";
    Logger log;
    ASSERT_TRUE(log.openFile(file));
    log.info("GAME", "session 2");
  }
  EXPECT_EQ(readText(file), "session 1\nGAME: session 2\n");
  EXPECT_FALSE(fs::exists(older));

  // An older log is already in place, so the move has to replace it; the size check at the end
  // tells the two apart.
  std::ofstream(older) << "the oldest\n";
  // One byte over the limit is enough to have the file moved at the next open.
  fs::resize_file(file, kLogRotateBytes + 1);
  {
    Logger log;
    ASSERT_TRUE(log.openFile(file));
    log.info("GAME", "session 3");
  }
  EXPECT_EQ(readText(file), "GAME: session 3\n");
  EXPECT_EQ(fs::file_size(older), kLogRotateBytes + 1);
}

// Opening the second file writes out the count still pending for the first and forgets the last
// line. Both files are read while the logger is alive, so lines must reach the disk without
// waiting for the close.
TEST(LogFile, TheFirstLineInANewFileIsWrittenEvenWhenItRepeatsTheLast) {
  test::TempFolder dir;
  Logger log;
  ASSERT_TRUE(log.openFile(dir.path / "a.log"));
  log.info("LOG", "0");
  log.info("LOG", "0");
  ASSERT_TRUE(log.openFile(dir.path / "b.log"));
  log.info("LOG", "0");
  EXPECT_EQ(readText(dir.path / "a.log"), "LOG: 0\nLOG: the line above 1 more time\n");
  EXPECT_EQ(readText(dir.path / "b.log"), "LOG: 0\n");
}

TEST(LogMemory, TheLastLinesAreKeptAndEveryLineIsCountedByItsNumberFromTheStart) {
  DebugLog debug;
  Logger log;
  log.setQuiet(true);
  // Five lines too many push out numbers 0 to 4, so number 5 is the oldest one left.
  const size_t total = LineRing::kKeptLines + 5;
  for (size_t i = 0; i < total; ++i) {
    debug.write(std::to_string(i));
    log.error("SCENE", std::to_string(i));
  }
  EXPECT_EQ(debug.written(), total);
  ASSERT_EQ(debug.lines().size(), LineRing::kKeptLines);
  EXPECT_EQ(debug.lines().front(), "5");
  EXPECT_EQ(debug.lines().back(), std::to_string(total - 1));

  EXPECT_EQ(log.written(), total);
  EXPECT_EQ(log.lines().size(), LineRing::kKeptLines);
  // A line keeps its number after older ones are dropped: 4 is gone, 5 is still found under 5, and
  // the number equal to the total is one past the newest.
  EXPECT_EQ(log.at(4), nullptr) << "dropped";
  ASSERT_NE(log.at(5), nullptr);
  EXPECT_EQ(*log.at(5), "ERROR SCENE: 5");
  ASSERT_NE(log.at(total - 1), nullptr);
  EXPECT_EQ(*log.at(total - 1), "ERROR SCENE: " + std::to_string(total - 1));
  EXPECT_EQ(log.at(total), nullptr) << "not written yet";
}

}  // namespace
}  // namespace terminus
