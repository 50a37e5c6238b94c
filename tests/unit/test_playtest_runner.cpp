// The play-test runner as its users meet it: the terminus executable run on scripts that
// fail, checked line by line against what it prints and the exit code it returns. The
// passing behaviour is covered by tests/playtests/runner/*.play.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/playtest/value.h"

#include "run_terminus.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace terminus;
using namespace terminus::playtest;

namespace {

const fs::path kFixtures = fs::path(TERMINUS_TEST_FIXTURES) / "playtest";

std::string script(const char* name) { return (kFixtures / name).string(); }

/// A folder of its own for each test, removed afterwards.
using TempDir = terminus::test::TempFolder;
using terminus::test::quoted;
using terminus::test::RunResult;

/// Runs `terminus playtest FILES...` with `extra` arguments (and environment prefix `env`).
RunResult runPlaytest(const std::vector<std::string>& files, const TempDir& dir, const std::string& extra,
                      const std::string& env = "") {
  std::string args = "playtest";
  for (auto& f : files) args += " " + quoted(f);
  return terminus::test::runTerminus(args + " " + extra, dir.path, env);
}

RunResult runPlaytest(const std::vector<std::string>& files, const TempDir& dir) {
  return runPlaytest(files, dir, "--profile " + quoted((dir.path / "profile").string()));
}

}  // namespace

TEST(PlaytestRunner, EveryFailureOfARunningScriptIsOneLineWithFileAndLine) {
  TempDir dir;
  std::string f = script("failures.play");
  RunResult r = runPlaytest({f}, dir);
  std::vector<std::string> expected = {
      f + ":4: expected Probe:PlaytestProbe.begins == 2, got 1",
      f + ":5: expected Nowhere.position == 0 0 0, got no object 'Nowhere' in scene 'ProbeRoom'",
      f + ":6: expected Probe:PlaytestProbe.flag within 10 frames, got false",
      f + ":8: click Canvas/Locked was refused: button 'Canvas/Locked' is not interactable",
      f + ":9: click Canvas/Gone was refused: button 'Canvas/Gone' is hidden",
      f + ":10: click: 'Marker' has no UiButton",
      f + ":11: click: no object 'Nowhere' in scene 'ProbeRoom'",
      f + ":12: call: no script on 'Marker' has a handler 'Mark'",
      f + ":13: call: Add takes a whole number, not 'lots'",
      // The refused clicks never reached the probe, so its last mark is still empty.
      f + ":15: expected Probe:PlaytestProbe.lastMark < 3, got  (a text is compared with ==, !=, contains or "
          "!contains)",
      // At time scale 0 the run is refused at once instead of hanging, and runs nothing.
      f + ":17: run 1 game-s cannot end: the time scale is 0, so game time does not advance",
      f + ":19: expected Canvas.euler == 0 91 0 +- 0.5, got 0 90 0",
      // A script that freezes the game during the run stops it too, after a while.
      f + ":22: run 1 game-s stopped after 0.016667 game-s: the time scale stayed 0 for 3600 frames",
      // A load a script asks for that fails keeps the old scene; the run says so.
      f + ":26: a scene load that the game asked for failed: the fixture build has no scene named 'NoSuchRoom' "
          "(it has ProbeRoom, SecondRoom, Second)",
      // Every kind of run is bounded in frames, whatever the frame time.
      f + ":30: run 1s would take more than 10000000 frames at a frame time of 1e-09 s",
      "4 passed, 15 failed",
  };
  EXPECT_EQ(r.lines, expected);
  EXPECT_EQ(r.exitCode, 1);
}

TEST(PlaytestRunner, AMalformedScriptIsReportedLineByLineAndNotRun) {
  TempDir dir;
  std::string f = script("malformed.play");
  RunResult r = runPlaytest({f}, dir);
  struct Case {
    int line;
    const char* says;
  };
  const Case cases[] = {
      {3, "unknown command 'jump'"},
      {4, "expected: run Ns | run N frames | run N game-s, not 'run 2 weeks'"},
      {5, "PlaytestProbe has no field or property 'speed'"},
      {6, "there is no part or script kind 'NoSuchKind'"},
      {7, "Probe.active: a flag is compared with true or false, not 'yes'"},
      {8, "press: unknown key 'Hyper'"},
      {9, "there is no shared value 'Nope.value'"},
      {10, "Coins: expected a whole number (32 bits), not 'many'"},
      {11, "no script has a handler 'Fly'"},
      {12, "within: expected a whole number of frames, 1 or more"},
      {13, "a quote is not closed"},
      {14, "objects have no property 'colour'"},
      // Values the clock cannot run on, and runs longer than any test needs.
      {15, "timeScale: expected a number from 0 to 100"},
      {16, "run: at most 10000000 frames, not 20000000"},
      {17, "within: at most 10000000 frames"},
      // A flow the game has none of: said before the run, not when the script gets there.
      {18, "build: expected a flow (bus, jeep, title) or a build file (.json), not 'car'"},
  };
  ASSERT_EQ(r.lines.size(), std::size(cases) + 1) << r.out;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string head = f + ":" + std::to_string(cases[i].line) + ": ";
    EXPECT_EQ(r.lines[i].rfind(head, 0), 0u) << r.lines[i];
    EXPECT_NE(r.lines[i].find(cases[i].says), std::string::npos) << r.lines[i];
  }
  // Lines 1 and 2 are fine, but nothing of a malformed script runs: no expectation passed.
  EXPECT_EQ(r.lines.back(), "0 passed, 16 failed");
  EXPECT_EQ(r.exitCode, 1);
}

TEST(PlaytestRunner, ScriptsThatCannotGoOnSayWhy) {
  struct Case {
    const char* file;
    std::vector<std::string> after;  // each line after "FILE:"
    const char* closing;
  };
  const Case cases[] = {
      // A click that no frame followed never happened: that must not pass silently.
      {"unacted.play",
       {"2: click Canvas/Play never happened: no frame ran after it (add run 1 frame)"},
       "0 passed, 1 failed"},
      // A failed load stops the file: what follows would test the wrong scene.
      {"load_missing.play",
       {"1: load missing_room.json failed: missing_room.json: \"\": does not exist",
        "1: the rest of the script is skipped"},
       "0 passed, 1 failed"},
  };
  for (auto& c : cases) {
    TempDir dir;
    std::string f = script(c.file);
    RunResult r = runPlaytest({f}, dir);
    std::vector<std::string> expected;
    for (auto& a : c.after) expected.push_back(f + ":" + a);
    expected.push_back(c.closing);
    EXPECT_EQ(r.lines, expected) << c.file;
    EXPECT_EQ(r.exitCode, 1) << c.file;
  }
}

TEST(PlaytestRunner, EachFileStartsWithAnEmptyStoreAndSharedValuesAtTheirStart) {
  TempDir dir;
  RunResult r = runPlaytest({script("store_writer.play"), script("store_reader.play")}, dir);
  EXPECT_EQ(r.lines, std::vector<std::string>{"3 passed, 0 failed"});
  EXPECT_EQ(r.exitCode, 0);
  // The store is the real one, in the profile folder.
  EXPECT_TRUE(fs::exists(dir.path / "profile" / "progress.db"));
}

TEST(PlaytestRunner, WithoutAProfileThePlayersSavedProgressIsNeverTouched) {
  TempDir dir;
  fs::path home = dir.path / "home";
  fs::create_directories(home / "data" / "terminus");
  {
    std::ofstream keep(home / "data" / "terminus" / "progress.db");
    keep << "the player's progress";
  }
  std::string env = "HOME=" + quoted(home.string()) + " XDG_DATA_HOME=" + quoted((home / "data").string());
  RunResult r = runPlaytest({script("store_writer.play")}, dir, "", env);
  EXPECT_EQ(r.lines, std::vector<std::string>{"1 passed, 0 failed"});
  std::ifstream in(home / "data" / "terminus" / "progress.db");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "the player's progress");
  EXPECT_FALSE(fs::exists(home / ".local"));
}

TEST(PlaytestRunner, DumpWritesTheWholeStateAsJson) {
  TempDir dir;
  RunResult r = runPlaytest({script("dump.play")}, dir);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back(), "0 passed, 0 failed");
  std::string json = r.out.substr(0, r.out.rfind("0 passed"));
  auto doc = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << json;
  EXPECT_EQ(doc["scene"]["name"], "ProbeRoom");
  EXPECT_EQ(doc["clock"]["frame"], 1);
  EXPECT_EQ(doc["store"]["Coins"], 3);
  EXPECT_EQ(doc["shared"]["MenuManager.levelNumber"], 0);
  std::map<std::string, nlohmann::json> byPath;
  for (auto& o : doc["objects"]) byPath[o["path"]] = o;
  ASSERT_EQ(byPath.count("Canvas/Locked"), 1u);
  EXPECT_EQ(byPath["Canvas/Locked"]["parts"][0]["fields"]["interactable"], false);
  EXPECT_EQ(byPath["Canvas/Play"]["parts"][0]["fields"]["target"], "Probe");
  EXPECT_EQ(byPath["Sleeper"]["active"], false);
  EXPECT_EQ(byPath["Canvas/Play"]["position"][0], 12.0);
  EXPECT_EQ(byPath["Radio"]["parts"][0]["properties"]["played"], nlohmann::json::array({"Horn"}));
  EXPECT_EQ(byPath["Probe"]["parts"][0]["properties"]["begins"], 1);
}

// How an expectation compares what it read with what the script wrote.
TEST(PlaytestValues, CompareAsAScriptMeansIt) {
  struct Case {
    Value actual;
    CompareOp op;
    const char* expected;
    std::optional<double> tolerance;
    bool holds;
  };
  const Case cases[] = {
      {Value(1.2f), CompareOp::Eq, "1.2", {}, true},          // the float the engine stores
      {Value(1.2f), CompareOp::Eq, "1.21", {}, false},
      {Value(1.2f), CompareOp::Eq, "1.21", 0.02, true},
      {Value(int32_t(3)), CompareOp::Eq, "3", {}, true},
      {Value(int32_t(3)), CompareOp::Lt, "3", {}, false},
      {Value(int32_t(3)), CompareOp::Ge, "2.5", {}, true},
      {Value(Vec3{0, 359.9999f, 0}, true), CompareOp::Eq, "0 0 0", 0.001, true},  // angles wrap
      {Value(Vec3{0, 359.9999f, 0}), CompareOp::Eq, "0 0 0", 0.001, false},       // positions don't
      {Value(Vec3{1, 2, 3}), CompareOp::Eq, "(1, 2, 3.05)", 0.1, true},
      {Value(Vec3{1, 2, 3}), CompareOp::Ne, "1 2 3.5", 0.1, true},
      {Value(), CompareOp::Eq, "none", {}, true},             // an absent saved key
      {Value(), CompareOp::Eq, "0", {}, false},
      {Value(int32_t(0)), CompareOp::Eq, "none", {}, false},  // a key saved as 0 is there
      {Value(Value::List{"probe: mark play", "x"}), CompareOp::Contains, "mark pl", {}, true},
      {Value(Value::List{}), CompareOp::NotContains, "anything", {}, true},
      {Value("BusMenu"), CompareOp::Eq, "BusMenu", {}, true},
      {Value("BusMenu"), CompareOp::Contains, "Menu", {}, true},
  };
  for (auto& c : cases) {
    Verdict v = compareValue(c.actual, c.op, c.expected, c.tolerance);
    EXPECT_EQ(v.holds, c.holds) << formatValue(c.actual) << " " << compareOpText(c.op) << " " << c.expected;
    EXPECT_EQ(v.problem, "") << formatValue(c.actual) << " " << c.expected;
  }
}
