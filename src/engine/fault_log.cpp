/*
 * Turns a fault reported from running code into one warning line. reportContentFault() takes the
 * log, script and place from the thread's context, and report() drops repeats before it counts and
 * writes.
 */
#include "engine/fault_log.h"

#include <cstdio>

#include "engine/log.h"
#include "platform/content_fault.h"
#include "platform/scene_script.h"

namespace terminus {

namespace {

// "terminus::TimedSequence ns::Foo::Bar(int)" -> "Foo::Bar"; plain hook names stay.
std::string shortFunctionName(const char* pretty) {
  std::string s = pretty ? pretty : "";
  auto paren = s.find('(');
  if (paren != std::string::npos) s.resize(paren);
  auto last = s.rfind("::");
  if (last == std::string::npos || last == 0) return s;
  auto prev = s.rfind("::", last - 1);
  // With a single "::", as in "void Foo::Bar", the cut falls after the space at 4 and leaves
  // "Foo::Bar".
  size_t from = prev == std::string::npos ? s.rfind(' ', last) : prev + 2;
  if (from == std::string::npos) from = 0;
  else if (prev == std::string::npos) from += 1;
  return s.substr(from);
}
}  // namespace


void FaultLog::sceneLoaded(std::string sceneName) {
  scene_ = std::move(sceneName);
  // The keys hold script addresses, which a later scene's scripts may reuse, so old entries would
  // silence new faults.
  seen_.clear();
}

void FaultLog::report(const SceneScript* script, const char* where, std::string_view what) {
  std::string place = shortFunctionName(where);
  if (!seen_.emplace(script, place, std::string(what)).second) return;
  ++count_;
  std::string msg = "content fault in scene '" + scene_ + "'";
  if (script) {
    msg += ", object '" + script->object().path() + "', script " + script->kindName();
  }
  if (!place.empty()) msg += ", in " + place;
  msg += ": ";
  msg += what;
  log_.warning("CONTENT", msg);
}

void reportContentFault(std::string_view what) {
  const detail::FaultContext& now = detail::tFaultContext;
  if (now.log) {
    now.log->report(now.script, now.where, what);
    return;
  }
  // Outside any scene (tools, tests of a single part): say it once per message.
  thread_local std::set<std::string> said;
  // The set is per thread, so it needs no lock. A view need not end in a null, hence the explicit
  // length.
  if (said.emplace(what).second) std::fprintf(stderr, "CONTENT: %.*s\n", int(what.size()), what.data());
}

}  // namespace terminus
