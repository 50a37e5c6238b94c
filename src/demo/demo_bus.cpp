/*
 * Runs one trip of the bus as a timed sequence: onBegin puts the bus on the first stop and starts
 * Route, which moves it in short hops and works the doors. RequestStop just logs and records a
 * name, and Route asks wanted on arrival, so a bell rung at any moment before the bus gets there
 * still counts.
 */
#include "demo/demo_bus.h"

#include <algorithm>
#include <cstdio>

namespace terminus::demo {

namespace {
constexpr double kTick = 0.1;  // seconds of game time between moves while driving
}

void DemoBus::RequestStop(std::string stopName) {
  // Logged first, because the push moves the name away.
  say("ding! a passenger asks to get off at " + stopName);
  requested_.push_back(std::move(stopName));
}

void DemoBus::onBegin() {
  if (stops.empty()) {
    say("no stops on the route; the bus stays in the depot");
    return;
  }
  object().setPosition(stops[0]->position());
  start(Route());
}

bool DemoBus::wanted(int stop) const {
  if (stop == 0 || stop == stops.size() - 1) return true;
  return std::find(requested_.begin(), requested_.end(), stops[stop]->name()) != requested_.end();
}

TimedSequence DemoBus::Route() {
  int served = 0;
  for (int i = 0; i < stops.size(); ++i) {
    std::string stop = stops[i]->name();
    if (i > 0) {
      display->text = "Next stop: " + stop;
      say("leaving for " + stop + " (display: \"" + display->text + "\")");
      // One short hop per tick, so the bus is seen moving between the stops.
      for (Vec3 to = stops[i]->position(); distance(object().position(), to) > 0.001f;) {
        Vec3 from = object().position();
        // The cap lands the bus on the stop instead of past it: at 8 m/s a hop is 0.8 m, so a 2 m
        // leg takes hops of 0.8, 0.8 and 0.4.
        float hop = std::min(distance(from, to), speed * float(kTick));
        object().setPosition(from + normalize(to - from) * hop);
        co_await wait(kTick);
      }
    }
    if (!wanted(i)) {
      say("nobody for " + stop + ", driving through");
      continue;
    }
    say("at " + stop);
    doors->setActive(true);
    co_await wait(dwell);
    doors->setActive(false);
    ++served;
  }
  display->text = "Not in service";
  // Saved once, after the last stop, so a trip cut short adds nothing.
  int total = prefs().get(servedKey) + served;
  prefs().set(servedKey, total);
  say("route done: " + std::to_string(served) + " stops served, " + std::to_string(prefs().get(servedKey)) +
      " in all runs (saved key '" + servedKey + "')");
}

void DemoBus::say(const std::string& line) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%5.2f s] ", time().time());
  debugLog().write(stamp + line);
}

}  // namespace terminus::demo
