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

/// The fault log of the engine that is running on this thread, or null.
FaultLog* currentFaultLog();

/// Marks the script and hook (or sequence) that runs while it lives; nests.
class FaultScope {
 public:
  FaultScope(FaultLog* log, const SceneScript* script, const char* where);
  FaultScope(const FaultScope&) = delete;
  FaultScope& operator=(const FaultScope&) = delete;
  ~FaultScope();

 private:
  FaultLog* prevLog_;
  const SceneScript* prevScript_;
  const char* prevWhere_;
};

}  // namespace terminus
