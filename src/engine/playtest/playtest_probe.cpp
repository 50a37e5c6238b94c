/*
 * Gives fixture scenes a script whose counters a play-test can read. The frame hooks and handlers
 * change plain members, and registerPlaytestProbe maps each exposed member to a name under which
 * the registry finds it. onBegin may also start raiseFlag, a timed sequence that sets the flag
 * later in game time.
 */
#include "engine/playtest/playtest_probe.h"

#include "engine/playtest/value.h"
#include "platform/registry.h"

namespace terminus::playtest {

void PlaytestProbe::onBegin() {
  ++begins;
  beginFrame = time().frame();
  // With flagAfter at 0 or below no sequence starts, so flag stays false and flagTime keeps its
  // -1.
  if (flagAfter > 0) start(raiseFlag());
}

void PlaytestProbe::onFrame() {
  ++frames;
  // The name is looked up anew each frame; one that is no key counts nothing.
  if (auto k = keyFromName(watchKey); k && input().keyDown(*k)) ++keyDowns;
}

void PlaytestProbe::Mark(std::string text) {
  ++marks;
  lastMark = text;
  debugLog().write(label + ": mark " + text);
}

void PlaytestProbe::SetTimeScale(std::string scale) {
  // Text that is no number leaves the time scale as it was and is reported as a content fault.
  if (auto v = parseNumber(scale)) time().setTimeScale(*v);
  else reportContentFault("SetTimeScale: '" + scale + "' is not a number");
}

TimedSequence PlaytestProbe::raiseFlag() {
  co_await wait(flagAfter);
  flag = true;
  flagTime = time().time();
  debugLog().write(label + ": flag");
}

void registerPlaytestProbe(Registry& r) {
  using P = PlaytestProbe;
  r.add<P>("PlaytestProbe")
      .field("label", &P::label)
      .field("flagAfter", &P::flagAfter)
      .field("watchKey", &P::watchKey)
      .field("target", &P::target)
      .handler("Mark", &P::Mark)
      .handler("Add", &P::Add)
      .handler("HideTarget", &P::HideTarget)
      .handler("OpenLink", &P::OpenLink)
      .handler("LoadScene", &P::LoadScene)
      .handler("Reload", &P::Reload)
      .handler("SetTimeScale", &P::SetTimeScale)
      .property("wakes", [](const P& p) { return p.wakes; })
      .property("shown", [](const P& p) { return p.shown; })
      .property("begins", [](const P& p) { return p.begins; })
      .property("frames", [](const P& p) { return p.frames; })
      .property("afterFrames", [](const P& p) { return p.afterFrames; })
      .property("hidden", [](const P& p) { return p.hidden; })
      .property("marks", [](const P& p) { return p.marks; })
      .property("keyDowns", [](const P& p) { return p.keyDowns; })
      .property("beginFrame", [](const P& p) { return p.beginFrame; })
      .property("lastMark", [](const P& p) { return p.lastMark; })
      .property("flag", [](const P& p) { return p.flag; })
      .property("flagTime", [](const P& p) { return p.flagTime; })
      .validate([](const P& p) -> std::optional<std::string> {
        // An empty watchKey passes, since a probe need not watch a key.
        if (!p.watchKey.empty() && !keyFromName(p.watchKey)) return "watchKey: unknown key '" + p.watchKey + "'";
        return std::nullopt;
      });
}

}  // namespace terminus::playtest
