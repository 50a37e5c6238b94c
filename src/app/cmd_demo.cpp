// terminus demo: the attract demo. It plays real levels of both flows with the autopilot at
// the wheel: for each level it sets the level and a vehicle as the menus would, loads the
// flow's level scene, switches on the autopilot of the vehicle the level shows, and prints
// one line per stop served or marker passed (from the guidance kit, with the markers'
// labels) and one per level (complete with the time left, failed, or given up), then goes
// on to the next level; the bus levels first, then the jeep levels.
//
// Windowed where there is a display, with a "DEMO" banner; any key, button or tap ends it
// and the title screen opens; the levels start again from the first when they run out.
// Headless otherwise (or with --headless), ending after the last level.
//
// The demo plays on a profile of its own, in memory: the player's saved progress is never
// opened while it runs. Leaving it for the title hands over to the player's store at the
// title's load.
//
// With --driver guide a GuideDriver (engine/guide_driver.h) drives instead of the autopilot,
// from what the screen shows; the run then passes only when every level is complete. The
// levels are set up and watched by DemoDriver (app/demo_levels.h).
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/demo_levels.h"
#include "app/session.h"
#include "app/terminal_text.h"
#include "backends/headless/headless_game.h"
#include "backends/sdl/windowed_game.h"
#include "engine/flow_scenes.h"
#include "engine/scene_loader.h"
#include "platform/ui_text.h"

namespace terminus::app {

namespace {

int summary(const DemoDriver& driver, DemoWheel wheel, const Catalogue* messages) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.0f", driver.gameSeconds());
  const char* pattern = driver.played() == 1 ? N_("%s level played, %s complete, %s game seconds")
                                             : N_("%s levels played, %s complete, %s game seconds");
  std::printf("demo: %s\n", fillIn(translatePattern(messages, pattern), {std::to_string(driver.played()),
                                                                  std::to_string(driver.completed()), seconds})
                                .c_str());
  // Nothing could be played at all: the content is not what the demo needs.
  if (driver.played() == 0 && driver.loadFailures() > 0) return kBadContent;
  // The guide proves the levels can be followed: every one must end complete.
  if (wheel == DemoWheel::Guide && (driver.completed() < driver.played() || driver.loadFailures() > 0))
    return kCheckFailed;
  return kOk;
}

}  // namespace

std::optional<DemoLevels> parseDemoLevels(const std::string& text, std::string& error) {
  DemoLevels out;
  if (text == "all") {
    out.upTo = kAllLevels;
    return out;
  }
  std::vector<int> numbers;
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    bool digits = !item.empty() && item.size() <= 3 && item.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(item) < 1) {
      error = "expected a number of levels (3), level numbers from 1 (1,5,11) or all, got '" + text + "'";
      return std::nullopt;
    }
    numbers.push_back(std::stoi(item));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (numbers.size() == 1 && text.find(',') == std::string::npos) out.upTo = numbers[0];
  else out.listed = numbers;
  return out;
}

int runDemo(const Options& o, const DemoLevels& levels, DemoWheel wheel) {
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr, "terminus: demo: --screenshot needs the window; leave out --headless\n");
    return kUsage;
  }
  Session session;
  if (openSession(o, session, false, Profile::Demo)) return kBadContent;
  Host& host = *session.host;
  Engine& engine = host.engine();
  SceneLoader loader(engine, o.content);
  FlowScenes flows(loader, "bus");
  engine.setSceneSource(flows.source());
  DemoDriver driver(engine, levels, wheel);
  const Messages terminal = terminalMessages(o.content);
  driver.setCatalogue(terminal.catalogue());

  std::unique_ptr<sdl::WindowedGame> window;
  if (!o.headless) {
    usePlayerSettings(o, session);
    // Without a display the demo plays headless, unless a picture of it was asked for.
    bool noDisplay = false;
    window = openWindow(o, session, &flows, o.screenshot.empty() ? &noDisplay : nullptr);
    if (!window && !noDisplay) return kNoPlatform;
    if (!window) std::printf("demo: %s\n", translate(terminal.catalogue(), N_("no display, so the demo plays headless")).c_str());
  }

  if (window) {
    bool attract = true;
    window->setAttract(
        [&] {
          driver.step();
          // The levels start again; when none of them could be played, the title opens.
          if (driver.done() && driver.played() == 0) return false;
          driver.again();
          return true;
        },
        [&] {
          attract = false;
          if (session.demo) session.demo->handOverAtNextLoad();
        });
    // The title screen opens when the demo is left; before that the first level loads.
    driver.step();
    auto failed = window->run();
    if (sdl::WindowedGame::displayLost()) endWithoutDisplay(session);
    engine.shutdown();
    window.reset();
    if (failed) {
      host.log().error("WINDOW", *failed);
      return kCheckFailed;
    }
    return attract ? summary(driver, wheel, terminal.catalogue()) : kOk;
  }

  HeadlessGame game(engine, {.beforeFrame = [&] { driver.step(); }});
  game.loop().runUntil([&] { return driver.done(); }, o.frames > 0 ? uint64_t(o.frames) : UINT64_MAX);
  engine.shutdown();
  return summary(driver, wheel, terminal.catalogue());
}

}  // namespace terminus::app
