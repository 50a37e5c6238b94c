// terminus: the game, its headless demo, the play-test runner, the content check and the
// whole-process benchmarks. See commands.h for the exit codes.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/commands.h"
#include "engine/content_dir.h"

using namespace terminus;
using namespace terminus::app;

int main(int argc, char** argv) {
  CLI::App cli{"terminus: a bus route and jeep checkpoint driving game"};
  cli.set_version_flag("--version", std::string("terminus ") + TERMINUS_VERSION);
  Options o;
  std::string profile, content;
  cli.add_option("--profile", profile, "Folder for the saved progress and the log (default: the XDG data folder)");
  cli.add_option("--content", content,
                 "Content folder (default: $TERMINUS_CONTENT, else the content installed with the game)");
  cli.add_option("--build", o.build, "Which flow to start: bus or jeep")->check(CLI::IsMember({"bus", "jeep"}));
  cli.add_flag("--headless", o.headless, "Run without a window or sound device");
  cli.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  std::string screenshot, scene;
  cli.add_option("--screenshot", screenshot, "Windowed: save the last frame as a PNG (fixed 1/60 s frames; 60 unless --frames)");
  cli.add_option("--scene", scene, "Play this scene file (inside the content folder) instead of the build's first scene");

  auto* demo = cli.add_subcommand("demo", "Play the demo scene headless and print what happens");
  std::vector<std::string> plays;
  auto* playtest = cli.add_subcommand("playtest", "Run play-test scripts headless");
  playtest->add_option("files", plays, "Play-test scripts (.play)")->required()->check(CLI::ExistingFile);
  auto* check = cli.add_subcommand("check-content", "Load every scene of both builds and check what scripts expect");
  std::string workload;
  auto* benchSched = cli.add_subcommand("bench-scheduler", "Scheduler benchmark: W1, W2 or W4");
  benchSched->add_option("workload", workload)->required()->check(CLI::IsMember({"W1", "W2", "W4"}));
  int scale = 1;
  auto* benchTrig = cli.add_subcommand("bench-triggers", "Trigger-volume benchmark");
  benchTrig->add_option("--volume-scale", scale, "Multiply the trigger volumes (1, 4, 16)");
  int loopPoints = 200;
  auto* benchTraffic = cli.add_subcommand("bench-traffic", "Traffic jam benchmark: 50 cars in each other's sensors");
  benchTraffic->add_option("--loop-points", loopPoints, "Waypoints of the loop the jam drives round (200)");
  int repeat = 20;
  auto* benchLoad = cli.add_subcommand("bench-load", "Scene load benchmark: the bus level (or --scene) loaded N times");
  benchLoad->add_option("--repeat", repeat, "Loads to time (20)");
  benchLoad->add_option("--scene", scene, "The scene file to load, in the content folder");
  // Subcommands take the common options too, before or after their name.
  for (auto* sub : {demo, playtest, check, benchSched, benchTrig, benchTraffic, benchLoad}) {
    sub->add_option("--profile", profile, "Folder for the saved progress and the log");
    sub->add_option("--content", content, "Content folder");
    sub->add_option("--build", o.build, "bus or jeep")->check(CLI::IsMember({"bus", "jeep"}));
  }

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = cli.exit(e);
    return code == 0 ? kOk : kUsage;
  }
  if (!profile.empty()) o.profile = profile;
  std::string error;
  const char* env = std::getenv(kContentEnvironment);
  auto folder = findContent({.option = content,
                             .environment = env ? env : "",
                             .executable = runningExecutable(),
                             .installedRelative = TERMINUS_INSTALLED_CONTENT},
                            error);
  if (!folder) {
    std::fprintf(stderr, "terminus: %s\n", error.c_str());
    return kBadContent;
  }
  o.content = folder->path;
  o.contentFrom = describe(folder->from);
  if (!screenshot.empty()) o.screenshot = screenshot;
  if (!scene.empty()) o.scene = scene;

  if (*demo) return runDemo(o);
  if (*playtest) return runPlaytests(o, plays);
  if (*check) return runCheckContent(o);
  if (*benchSched) return runBenchScheduler(o, workload);
  if (*benchTrig) return runBenchTriggers(o, scale);
  if (*benchTraffic) return runBenchTraffic(o, loopPoints);
  if (*benchLoad) return runBenchLoad(o, repeat);
  return runGame(o);
}
