// terminus: the game, its headless demo, the play-test runner, the content check and the
// whole-process benchmarks. See commands.h for the exit codes.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/commands.h"
#include "app/terminal_text.h"
#include "engine/content_dir.h"
#include "engine/scene_cache.h"
#include "engine/settings.h"

using namespace terminus;
using namespace terminus::app;

namespace {

// Counts are written in decimal digits only: CLI11 would also read "0x10" as 16 and "1e3"
// as 1000, which nobody means on a command line.
const CLI::Validator kDecimal(
    [](const std::string& text) {
      // The empty string is tested on its own because all_of is true for an empty range.
      bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (!digits) return "expected a whole number in decimal digits, not '" + text + "'";
      // Nine digits fit a 32-bit int, so the later conversion cannot overflow. The length is what
      // counts: ten characters such as 0000000001 are refused too, although the value is 1.
      if (text.size() > 9) return "'" + text + "' is too large (at most 999999999)";
      return std::string();
    },
    "DECIMAL");

// A play-test script must be a file to read: a folder, a FIFO or a device would make the
// runner fail or wait forever.
const CLI::Validator kRegularFile(
    [](const std::string& name) {
      // This overload reports trouble through ec instead of throwing out of the parser. It follows
      // symbolic links, so a link to a regular file passes.
      std::error_code ec;
      auto status = std::filesystem::status(name, ec);
      if (ec || !std::filesystem::exists(status)) return "'" + name + "' does not exist";
      if (!std::filesystem::is_regular_file(status)) return "'" + name + "' is not a regular file";
      return std::string();
    },
    "FILE");

}  // namespace

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) would kill the game with SIGXFSZ in the middle of a save.
  // Ignored, the write that passes the limit fails with EFBIG instead, and the store and
  // the settings take it as they take a full disk: said once, the game goes on.
  std::signal(SIGXFSZ, SIG_IGN);
  // --help in the environment's language; the developers' commands (play-tests, benchmarks,
  // replays) keep their English.
  const Messages terminal = terminalMessages();
  // Holds terminal by reference, so terminal has to stay in scope for as long as tr is used.
  auto tr = [&](const char* english) { return translatePattern(terminal.catalogue(), english); };
  CLI::App cli{tr("terminus: a bus route and jeep checkpoint driving game")};
  cli.set_version_flag("--version", std::string("terminus ") + TERMINUS_VERSION);
  Options o;
  // For these strings empty stands for "not given". CLI11 writes into them while parsing, and they
  // are copied into the options afterwards only when they hold something.
  std::string profile, content;
  // An empty --profile would mean "no profile given": a test run writing into the player's
  // own data folder. It is refused instead.
  const CLI::Validator aFolder(
      [](std::string& value) {
        return value.empty() ? std::string("an empty folder name would mean the player's own data folder") : std::string();
      },
      "DIR");
  cli.add_option("--profile", profile, tr("Folder for the saved progress and the log (default: the XDG data folder)"))
      ->check(aFolder);
  // An empty --content or --scene would be taken for "not given" and run something else
  // than was asked for: refused too.
  const CLI::Validator notEmpty(
      [](std::string& value) { return value.empty() ? std::string("an empty name names nothing") : std::string(); },
      "");
  cli.add_option("--content", content,
                 tr("Content folder (default: $TERMINUS_CONTENT, else the content installed with the game)"))
      ->check(notEmpty);
  // The option's pointer is kept because its count is read after parsing, to tell whether the flow
  // was named on the command line.
  auto* build = cli.add_option("--build", o.build, tr("Which flow to start, skipping the title screen: bus or jeep"))
                    ->check(CLI::IsMember({"bus", "jeep"}));
  std::string screenshot, scene, size;
  // What the game and the demo both take.
  auto windowOptions = [&](CLI::App* app) {
    // Called for the top level and again for demo with the same variables bound, so "terminus
    // --headless demo" and "terminus demo --headless" set the same flag. An option added here
    // appears in both.
    app->add_flag("--headless", o.headless, tr("Run without a window or sound device"));
    app->add_flag("--verbose", o.verbose, tr("Also print the scripts' debug lines on the terminal (they always go to the log file)"));
    app->add_option("--frames", o.frames, tr("Stop after this many frames"))->check(kDecimal);
    app->add_option("--screenshot", screenshot,
                    tr("Windowed: save the last frame as a PNG (fixed 1/60 s frames; 60 unless --frames)"));
    app->add_option("--size", size, tr("Windowed: the window's size for this run, WIDTHxHEIGHT (like 1600x900)"));
    app->add_flag("--fullscreen", o.fullscreen, tr("Windowed: fullscreen for this run"));
    app->add_flag("--touch", o.touch, tr("Windowed: show the on-screen pedals and steering from the start"));
  };
  windowOptions(&cli);
  // The & runs both checks: the first insists on plain digits, the second on the range. The range
  // is wider than either flow's own list of levels, so a number such as 500 gets through the
  // parser.
  cli.add_option("--level", o.level,
                 tr("Open this level of the --build flow (bus 1 to 20, jeep 1 to 12) as its menu button would, with the "
                    "vehicle last picked (the first at start)"))
      ->check(kDecimal & CLI::Range(1, 999));
  std::string record;
  cli.add_option("--record", record, tr("Keep a replay of this run in FILE (terminus replay FILE plays it back)"));
  cli.add_option("--scene", scene, tr("Play this scene file (inside the content folder) instead of the build's first scene"))
      ->check(notEmpty);

  auto* demo = cli.add_subcommand("demo", tr("The attract demo: real levels driven by the autopilot, in the window "
                                             "where there is one, else headless with a line per stop and per level"));
  windowOptions(demo);
  // Stays text through the parse because it takes three forms; parseDemoLevels reads it further
  // down, where a bad value can still end as a usage error.
  std::string levels;
  demo->add_option("--levels", levels, tr("How many levels of each flow (N), which (1,5,11), or all; default 1,11"));
  std::string wheel = "autopilot";
  demo->add_option("--driver", wheel, tr("Who drives: autopilot (along the level's route) or guide (from the screen)"))
      ->check(CLI::IsMember({"autopilot", "guide"}));
  std::vector<std::string> plays;
  auto* playtest = cli.add_subcommand("playtest", "Run play-test scripts headless");
  // A required positional bound to a vector takes one or more names, and the file check runs on
  // each of them, so one bad path stops the command before a script starts.
  playtest->add_option("files", plays, "Play-test scripts (.play)")->required()->check(kRegularFile);
  auto* check = cli.add_subcommand("check-content", "Load every scene of both builds and check what scripts expect");
  std::string workload;
  auto* benchSched = cli.add_subcommand("bench-scheduler", "Scheduler benchmark: W1, W2 or W4");
  benchSched->add_option("workload", workload)->required()->check(CLI::IsMember({"W1", "W2", "W4"}));
  // The initial value is what the benchmark gets when its option is absent, since CLI11 leaves an
  // unmentioned variable alone. The same goes for loopPoints, loads and repeat below; the figures
  // in their help texts have to be kept in step by hand.
  int scale = 1;
  auto* benchTrig = cli.add_subcommand("bench-triggers", "Trigger-volume benchmark");
  benchTrig->add_option("--volume-scale", scale, "Multiply the trigger volumes (1, 4, 16; at most 64)")
      ->check(kDecimal & CLI::Range(1, kMostVolumeScale));
  int loopPoints = 200;
  auto* benchTraffic = cli.add_subcommand("bench-traffic", "Traffic jam benchmark: 50 cars in each other's sensors");
  benchTraffic->add_option("--loop-points", loopPoints, "Waypoints of the loop the jam drives round (200; 3 to 100000)")
      ->check(kDecimal & CLI::Range(3, 100000));
  int loads = 10;
  auto* benchJeep = cli.add_subcommand("bench-jeep", "Jeep game benchmark: the level scene's load, the twelve levels by autopilot");
  benchJeep->add_option("--loads", loads, "Times the jeep level scene is loaded before the levels are played (10; 1 to 1000)")
      ->check(kDecimal & CLI::Range(1, 1000));
  int repeat = 20;
  auto* benchLoad = cli.add_subcommand("bench-load", "Scene load benchmark: the bus level (or --scene) loaded N times");
  benchLoad->add_option("--repeat", repeat, "Loads to time (20; 1 to 10000)")->check(kDecimal & CLI::Range(1, 10000));
  // Writes the same variable as the top-level --scene, so both spellings reach the benchmark
  // through o.scene.
  benchLoad->add_option("--scene", scene, "The scene file to load, in the content folder")->check(notEmpty);
  ReplayOptions replayOptions;
  std::string replayFile;
  auto* replayCmd = cli.add_subcommand("replay", "Play a recorded run back, in the window where there is one, and check "
                                                 "it ends as it was recorded");
  replayCmd->add_option("file", replayFile, "The replay file (--record)")->required();
  replayCmd->add_flag("--until-fault", replayOptions.untilFault,
                      "Stop on the frame of the first content or script fault and print it (headless)");
  replayCmd->add_flag("--headless", replayOptions.headless, "Play it without a window");
  replayCmd->add_option("--screenshot", screenshot, "Windowed: play it through unpaced and save its last frame as a PNG");
  DriveOptions driveOptions;
  auto* drive = cli.add_subcommand("drive", "Drive a level headless by the player's keys along its route, and record it");
  drive->add_option("--level", driveOptions.level, "The level (1)")->check(kDecimal & CLI::Range(1, 99));
  drive->add_option("--pause-at", driveOptions.pauseAt, "Press the level's pause button after this many seconds");
  drive->add_option("--pause-for", driveOptions.pauseFor, "Then its resume button this many seconds later (3)");
  drive->add_flag("--into-water", driveOptions.intoWater, "Drive into the nearest water (a fail volume named Water...) instead");
  // Shares its variable with the top-level --record, but here it is required: a drive without a
  // file to write is refused by the parser.
  drive->add_option("--record", record, "The replay file to write")->required();
  drive->add_option("--frames", o.frames, "Stop after this many frames")->check(kDecimal);
  // Subcommands take the common options too, before or after their name.
  for (auto* sub : {demo, playtest, check, benchSched, benchTrig, benchTraffic, benchJeep, benchLoad, replayCmd, drive}) {
    // These bind the variables the top-level options use, which is why the place of the option on
    // the line makes no difference to where its value ends up. A new subcommand has to join the
    // list above to take them.
    sub->add_option("--profile", profile, "Folder for the saved progress and the log")->check(aFolder);
    sub->add_option("--content", content, "Content folder")->check(notEmpty);
    sub->add_option("--build", o.build, "bus or jeep")->check(CLI::IsMember({"bus", "jeep"}));
  }

  try {
    // CLI11 also throws for --help and --version, so the handler below is the ordinary way out for
    // them, not just for mistakes.
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Prints the help, the version or the error and gives CLI11's own code. That is 0 for help and
    // version; its various other codes are folded into kUsage, so callers see one code for a bad
    // command line.
    int code = cli.exit(e);
    return code == 0 ? kOk : kUsage;
  }
  if (!profile.empty()) o.profile = profile;
  // The count tells whether the option itself was written, which the text in o.build alone cannot
  // show.
  o.buildChosen = build->count() > 0;
  if (!size.empty()) {
    std::string why;
    o.size = parseWindowSize(size, why);
    if (!o.size) {
      std::fprintf(stderr, "terminus: --size: %s\n", why.c_str());
      return kUsage;
    }
  }
  DemoLevels demoLevels;
  // A subcommand converts to true when it was named on the command line. The level list is read
  // before the content folder is looked for, so a mistyped list gives kUsage even where no content
  // is installed.
  if (*demo) {
    std::string why;
    auto parsed = parseDemoLevels(levels.empty() ? "1,11" : levels, why);
    if (!parsed) {
      std::fprintf(stderr, "terminus: demo --levels: %s\n", why.c_str());
      return kUsage;
    }
    demoLevels = *parsed;
  }
  std::string error;
  // getenv gives null for an unset variable, and a string must not be built from null, hence the
  // empty text below.
  const char* env = std::getenv(kContentEnvironment);
  auto folder = findContent({.option = content,
                             .environment = env ? env : "",
                             .executable = runningExecutable(),
                             .installedRelative = TERMINUS_INSTALLED_CONTENT},
                            error);
  // Comes before the dispatch, so every command, replay and the benchmarks included, ends with
  // kBadContent when no folder is found.
  if (!folder) {
    std::fprintf(stderr, "terminus: %s\n", error.c_str());
    return kBadContent;
  }
  o.content = folder->path;
  o.contentFrom = describe(folder->from);
  // Assigned only when given, so that otherwise the default in Options stands; scene and record
  // below follow the same rule.
  if (!screenshot.empty()) o.screenshot = screenshot;
  if (!scene.empty()) o.scene = scene;
  o.cache = sceneCacheFolder();
  if (!record.empty()) o.record = record;
  replayOptions.file = replayFile;

  // The tests run in this order and each returns, so if two subcommands were named only the first
  // one listed here runs. With none named, control falls through to the game.
  if (*demo) return runDemo(o, demoLevels, wheel == "guide" ? DemoWheel::Guide : DemoWheel::Autopilot);
  if (*playtest) return runPlaytests(o, plays);
  if (*check) return runCheckContent(o);
  if (*benchSched) return runBenchScheduler(o, workload);
  if (*benchTrig) return runBenchTriggers(o, scale);
  if (*benchTraffic) return runBenchTraffic(o, loopPoints);
  if (*benchJeep) return runBenchJeep(o, loads);
  if (*benchLoad) return runBenchLoad(o, repeat);
  if (*replayCmd) return runReplay(o, replayOptions);
  if (*drive) return runDrive(o, driveOptions);
  return runGame(o);
}
