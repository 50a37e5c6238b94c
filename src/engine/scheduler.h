#pragma once
// Scheduler: sequence runs and delayed calls, on one priority queue keyed on
// (due time, scheduling order). Step 6 of the frame resumes what is due, earliest first,
// ties in scheduling order; something scheduled in the current frame never resumes
// before the next frame, so wait(0) is always the next frame. O(log n) per wake.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "platform/game_clock.h"
#include "platform/handle.h"
#include "platform/timed_sequence.h"

namespace terminus {

class SceneScript;
struct MethodInfo;

class Scheduler {
 public:
  /// Resolves a script's handle to the script, or null when it is gone.
  using ScriptLookup = std::function<SceneScript*(Handle)>;

  explicit Scheduler(GameClock& clock);
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  void setScriptLookup(ScriptLookup lookup) { lookup_ = std::move(lookup); }

  /// Take a sequence of `owner` and run it now up to its first wait.
  void start(TimedSequence seq, SceneScript& owner, const char* startedIn);
  /// Schedule `method` on `owner` after `delay` of game time.
  void scheduleCall(SceneScript& owner, const MethodInfo& method, Nanos delay);
  /// End every run of this script (its object was hidden). A run that is executing now
  /// finishes its step and never resumes.
  void endRunsOf(SceneScript& owner);
  /// Step 6: resume due runs and delayed calls.
  void resumeDue();
  /// The scene ended: drop every run and call.
  void clear();

  /// Game time that a wait or delay begun now counts from: the due time of the run or
  /// call being resumed, or the frame's game time.
  Nanos timeBase() const { return resuming_ ? base_ : clock_.now(); }
  /// Runs that have not ended, and queued entries (including stale ones).
  size_t liveRuns() const { return liveRuns_; }
  size_t queued() const { return queue_.size() + deferred_.size(); }

  // Called by the Wait awaiter.
  void suspend(TimedSequence::promise_type& p, Nanos delay, const char* where);

 private:
  struct Run {
    TimedSequence::Handle_t frame{};
    SceneScript* owner = nullptr;
    uint32_t generation = 1;
    uint32_t prev = UINT32_MAX, next = UINT32_MAX;  // the owner's run list
    const char* where = nullptr;
    bool live = false;
    bool running = false;
  };
  struct Call {
    Handle script{};
    const MethodInfo* method = nullptr;
  };
  struct Entry {
    Nanos due;
    uint64_t order;
    uint64_t frame;  // clock frame in which it was scheduled
    uint32_t slot;
    uint32_t generation;
    bool call;  // a delayed call (slot in calls_), else a sequence run (slot in runs_)
    bool operator>(const Entry& o) const { return due != o.due ? due > o.due : order > o.order; }
  };

  uint32_t allocRun();
  void freeRun(uint32_t slot);
  void link(uint32_t slot, SceneScript& owner);
  void unlink(uint32_t slot);
  void resume(uint32_t slot);
  enum class Due { Run, Call };
  void push(Nanos due, Due what, uint32_t slot, uint32_t generation = 0);

  GameClock& clock_;
  ScriptLookup lookup_;
  std::vector<Run> runs_;
  std::vector<uint32_t> freeRuns_;
  std::vector<Call> calls_;
  std::vector<uint32_t> freeCalls_;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
  std::vector<Entry> deferred_;
  uint64_t nextOrder_ = 0;
  size_t liveRuns_ = 0;
  Nanos base_ = 0;
  bool resuming_ = false;
};

}  // namespace terminus
