#pragma once
// Scheduler: sequence runs and delayed calls. Step 6 of the frame resumes what is due,
// earliest due time first, ties in scheduling order; something scheduled in the current
// frame never resumes before the next frame, so wait(0) is always the next frame.
//
// Pending entries sit in a timing wheel: a ring of buckets, each a slice of
// kBucketNanos of game time (due time >> kBucketShift), covering the next kRingBuckets
// slices (about 17 s); anything due later waits in a heap and moves into the ring as the
// ring's horizon reaches it. Buckets are slices of game time, not frames, so a change of
// time scale or a pause never moves an entry: a frame takes the buckets its game time has
// passed, and the due part of the bucket it stands in, then sorts what it took by (due
// time, scheduling order). O(1) per wait and wake outside the sort, which is a check
// when the entries came in order (runs that loop on one period).
#include <coroutine>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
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
  size_t queued() const { return queued_; }

  // Called by the Wait awaiter.
  void suspend(TimedSequence::promise_type& p, Nanos delay, const char* where);

 private:
  struct Run {
    TimedSequence::Handle_t frame{};
    SceneScript* owner = nullptr;
    uint32_t generation = 1;
    uint32_t prev = UINT32_MAX, next = UINT32_MAX;  // the owner's run list
    bool live = false;
    bool running = false;
  };
  struct Call {
    Handle script{};
    const MethodInfo* method = nullptr;
  };
  static constexpr uint32_t kCallBit = 0x8000'0000u;
  struct Entry {
    Nanos due;
    uint64_t order;  // scheduling order, engine-wide
    uint32_t slot;   // with kCallBit a delayed call (slot in calls_), else a run (slot in runs_)
    uint32_t generation;
    bool before(const Entry& o) const { return due != o.due ? due < o.due : order < o.order; }
  };
  static_assert(std::is_trivially_copyable_v<Entry>);

  /// A bucket's entries: a plain growable array, so that a wait's push is a store and an
  /// add (growing is out of line).
  class Bucket {
   public:
    Bucket() = default;
    Bucket(const Bucket&) = delete;
    Bucket& operator=(const Bucket&) = delete;
    Bucket(Bucket&& o) noexcept { swap(o); }
    Bucket& operator=(Bucket&& o) noexcept {
      reset();
      swap(o);
      return *this;
    }
    ~Bucket() { reset(); }
    void push(const Entry& e) {
      if (size_ == capacity_) [[unlikely]]
        grow(size_ + 1);
      data_[size_++] = e;
    }
    void append(const Entry* from, const Entry* to);
    void swap(Bucket& o) noexcept {
      std::swap(data_, o.data_);
      std::swap(size_, o.size_);
      std::swap(capacity_, o.capacity_);
    }
    void clear() { size_ = 0; }
    void shrinkTo(size_t n) { size_ = n; }
    /// Gives the memory back.
    void reset();
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    Entry* begin() { return data_; }
    Entry* end() { return data_ + size_; }
    Entry& operator[](size_t i) { return data_[i]; }

   private:
    void grow(size_t atLeast);
    Entry* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
  };

 public:
  /// Game time one bucket of the wheel spans (2^22 ns, about 4.2 ms), and how many
  /// buckets the ring holds (4,096: about 17.2 s ahead).
  static constexpr int kBucketShift = 22;
  static constexpr Nanos kBucketNanos = Nanos(1) << kBucketShift;
  static constexpr int64_t kRingBuckets = 4096;
  /// Entries in the ring and in the heap beyond it (for tests and benchmarks).
  size_t inRing() const { return queued_ - heap_.size(); }
  size_t inHeap() const { return heap_.size(); }

 private:

  uint32_t allocRun();
  void freeRun(uint32_t slot);
  void link(uint32_t slot, SceneScript& owner);
  void unlink(uint32_t slot);
  void resume(uint32_t slot);
  enum class Due { Run, Call };
  void push(Nanos due, Due what, uint32_t slot, uint32_t generation = 0);
  void place(const Entry& e);
  void takeDue(Nanos now, uint64_t frame);
  void heapPush(const Entry& e);
  Entry heapPop();
  void release(Bucket& bucket);
  static constexpr size_t kSpareBuffers = 2;

  GameClock& clock_;
  ScriptLookup lookup_;
  std::vector<Run> runs_;
  std::vector<uint32_t> freeRuns_;
  std::vector<Call> calls_;
  std::vector<uint32_t> freeCalls_;
  std::vector<Bucket> ring_;  // kRingBuckets buckets, by bucket number modulo
  int64_t cursor_ = 0;    // bucket number of the current bucket; ring_ holds cursor_ .. +kRingBuckets-1
  Nanos currentMinDue_;   // earliest due time left in the current bucket (max when empty)
  std::vector<Entry> heap_;   // due at or beyond the ring's horizon; min-heap on due time
  Bucket batch_;              // what this frame resumes, in order
  std::vector<Bucket> spare_;  // emptied buffers for the next buckets to fill
  size_t queued_ = 0;
  uint64_t nextOrder_ = 0;
  uint64_t pushFrame_ = UINT64_MAX;  // the clock frame of the last push
  uint64_t pushFrameFirst_ = 0;      // the order of the first push in that frame
  size_t liveRuns_ = 0;
  Nanos base_ = 0;
  bool resuming_ = false;
};

}  // namespace terminus
