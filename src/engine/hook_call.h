#pragma once
// Every hook, handler and delayed call goes through callHook: it marks what runs for the
// content-fault log and keeps anything thrown from crossing the hook boundary.
#include <exception>
#include <string>

#include "engine/fault_log.h"
#include "platform/content_fault.h"

namespace terminus {

template <class F>
void callHook(const SceneScript* script, const char* hook, F&& f) {
  FaultScope scope(currentFaultLog(), script, hook);
  try {
    f();
  } catch (const std::exception& e) {
    reportContentFault(std::string("threw: ") + e.what());
  } catch (...) {
    reportContentFault("threw a non-standard exception");
  }
}

}  // namespace terminus
