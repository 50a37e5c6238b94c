#pragma once
// Content faults, logged once per scene load, script instance, hook or sequence and fault.
// The engine marks what is running with a FaultScope; reportContentFault() reads it.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace terminus {

class Logger;
class SceneScript;

class FaultLog {
 public:
  explicit FaultLog(Logger& log) : log_(log) {}
  /// A new scene: every fault may be logged once again.
  void sceneLoaded(std::string sceneName);
  void report(const SceneScript* script, const char* where, std::string_view what);
  /// Faults logged since the program started (repeats not counted).
  uint64_t count() const { return count_; }

 private:
  Logger& log_;
  std::string scene_;
  std::set<std::tuple<const void*, std::string, std::string>> seen_;
  uint64_t count_ = 0;
};

namespace detail {
/// What runs on this thread now, for reportContentFault(). Inline: a scope is opened
/// around every hook and every resumed run, so it costs a few stores, not calls.
struct FaultContext {
  FaultLog* log = nullptr;
  const SceneScript* script = nullptr;
  const char* where = nullptr;
};
inline thread_local FaultContext tFaultContext;
}  // namespace detail

/// The fault log of the engine that is running on this thread, or null.
inline FaultLog* currentFaultLog() { return detail::tFaultContext.log; }

/// Marks the script and hook (or sequence) that runs while it lives; nests.
class FaultScope {
 public:
  FaultScope(FaultLog* log, const SceneScript* script, const char* where) : prev_(detail::tFaultContext) {
    detail::tFaultContext = {log, script, where};
  }
  FaultScope(const FaultScope&) = delete;
  FaultScope& operator=(const FaultScope&) = delete;
  ~FaultScope() { detail::tFaultContext = prev_; }

 private:
  detail::FaultContext prev_;
};

}  // namespace terminus
