#include "engine/scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "engine/fault_log.h"
#include "engine/hook_call.h"
#include "platform/registry.h"
#include "platform/content_fault.h"
#include "platform/invariant.h"
#include "platform/scene_script.h"

namespace terminus {

namespace {
constexpr uint32_t kNone = UINT32_MAX;
constexpr int64_t kRingMask = Scheduler::kRingBuckets - 1;
constexpr Nanos kNever = std::numeric_limits<Nanos>::max();
static_assert((Scheduler::kRingBuckets & kRingMask) == 0, "the ring's size is a power of two");
}  // namespace

Scheduler::Scheduler(GameClock& clock) : clock_(clock), currentMinDue_(kNever) {
  ring_.resize(kRingBuckets);
  spare_.reserve(kSpareBuffers);
}

Scheduler::~Scheduler() { clear(); }

uint32_t Scheduler::allocRun() {
  if (!freeRuns_.empty()) {
    uint32_t s = freeRuns_.back();
    freeRuns_.pop_back();
    return s;
  }
  runs_.push_back(Run{});
  return uint32_t(runs_.size() - 1);
}

void Scheduler::freeRun(uint32_t slot) {
  Run& r = runs_[slot];
  if (r.frame) r.frame.destroy();
  r.frame = {};
  r.owner = nullptr;
  r.live = false;
  r.running = false;
  // A queued entry or handle that still carries the old generation no longer matches this slot.
  // Zero is skipped on wraparound, so a run's generation is never the 0 that push() gives to
  // delayed calls.
  ++r.generation;
  if (r.generation == 0) r.generation = 1;
  freeRuns_.push_back(slot);
}

void Scheduler::link(uint32_t slot, SceneScript& owner) {
  Run& r = runs_[slot];
  r.owner = &owner;
  r.prev = kNone;
  r.next = owner.firstRun_;
  if (owner.firstRun_ != kNone) runs_[owner.firstRun_].prev = slot;
  owner.firstRun_ = slot;
}

void Scheduler::unlink(uint32_t slot) {
  Run& r = runs_[slot];
  // endRunsOf() has already unlinked a run without an owner, so resume() can call this again for
  // it.
  if (!r.owner) return;
  if (r.prev != kNone) runs_[r.prev].next = r.next;
  else r.owner->firstRun_ = r.next;
  if (r.next != kNone) runs_[r.next].prev = r.prev;
  r.prev = r.next = kNone;
}

// Inlined into the wait and the wake loop: these are the per-wake path.
[[gnu::always_inline]] inline void Scheduler::push(Nanos due, Due what, uint32_t slot, uint32_t generation) {
  const uint64_t frame = clock_.frame();
  if (frame != pushFrame_) [[unlikely]] {
    pushFrame_ = frame;
    pushFrameFirst_ = nextOrder_;
  }
  const Entry e{due, nextOrder_++, what == Due::Call ? slot | kCallBit : slot, generation};
  ++queued_;
  // The common case, a wait into a bucket ahead that has room, stays on this path.
  const int64_t ahead = (due >> kBucketShift) - cursor_;
  if (ahead > 0 && ahead < kRingBuckets) {
    Bucket& into = ring_[size_t((cursor_ + ahead) & kRingMask)];
    if (into.size() < into.capacity()) [[likely]] {
      into.push(e);
      return;
    }
  }
  place(e);
}

// Anything due in the current bucket or before it (a wait begun from an earlier due time,
// or from this frame's time when the frame has passed the bucket's start) joins the
// current bucket, which every frame looks at.
void Scheduler::place(const Entry& e) {
  const int64_t bucket = e.due >> kBucketShift;
  if (bucket - cursor_ >= kRingBuckets) {
    heapPush(e);
    return;
  }
  Bucket& into = ring_[size_t((bucket <= cursor_ ? cursor_ : bucket) & kRingMask)];
  if (into.capacity() == 0 && !spare_.empty()) {
    into.swap(spare_.back());
    spare_.pop_back();
  }
  into.push(e);
  if (bucket <= cursor_) currentMinDue_ = std::min(currentMinDue_, e.due);
}

// A bucket the frame has emptied gives its buffer back: the next buckets to fill take
// one from the few kept, so the ring's memory follows what is pending now, not every
// bucket that ever filled.
void Scheduler::release(Bucket& bucket) {
  if (bucket.capacity() == 0) return;
  bucket.clear();
  if (spare_.size() < kSpareBuffers) spare_.push_back(std::move(bucket));
  bucket.reset();
}

void Scheduler::Bucket::grow(size_t atLeast) {
  size_t capacity = std::max<size_t>({atLeast, capacity_ * 2, 16});
  auto* data = static_cast<Entry*>(std::realloc(data_, capacity * sizeof(Entry)));
  if (!data) throw std::bad_alloc();
  data_ = data;
  capacity_ = capacity;
}

void Scheduler::Bucket::append(const Entry* from, const Entry* to) {
  const size_t n = size_t(to - from);
  if (n == 0) return;
  if (size_ + n > capacity_) grow(size_ + n);
  std::memcpy(data_ + size_, from, n * sizeof(Entry));
  size_ += n;
}

void Scheduler::Bucket::reset() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

namespace {
struct LaterDue {
  template <class E>
  bool operator()(const E& a, const E& b) const { return a.due > b.due; }
};
}  // namespace

void Scheduler::heapPush(const Entry& e) {
  heap_.push_back(e);
  std::push_heap(heap_.begin(), heap_.end(), LaterDue{});
}

Scheduler::Entry Scheduler::heapPop() {
  std::pop_heap(heap_.begin(), heap_.end(), LaterDue{});
  Entry e = heap_.back();
  heap_.pop_back();
  return e;
}

// Fills batch_ with every entry due by `now` that was not scheduled in `frame`, sorted by
// (due, order): the buckets the clock has passed whole, then the due part of the bucket
// it stands in.
void Scheduler::takeDue(Nanos now, uint64_t frame) {
  batch_.clear();
  auto takeAll = [&](Bucket& bucket) {
    if (bucket.empty()) {
      release(bucket);  // emptied earlier, as the frame's current bucket
      return;
    }
    if (batch_.empty()) {
      batch_.swap(bucket);
    } else {
      batch_.append(bucket.begin(), bucket.end());
    }
    release(bucket);
  };
  const int64_t nowBucket = now >> kBucketShift;
  bool moved = false;
  if (nowBucket > cursor_) {
    // Every bucket before nowBucket ends at or before `now`: all of it is due. With the
    // ring empty (everything pending is far off) there is nothing to look at.
    const int64_t passed = queued_ == heap_.size() ? 0 : std::min(nowBucket - cursor_, kRingBuckets);
    for (int64_t i = 0; i < passed; ++i) takeAll(ring_[size_t((cursor_ + i) & kRingMask)]);
    cursor_ = nowBucket;
    moved = true;
    // The ring's horizon moved on: the heap's entries inside it join their buckets.
    while (!heap_.empty() && (heap_.front().due >> kBucketShift) - cursor_ < kRingBuckets) place(heapPop());
  }
  Bucket& current = ring_[size_t(cursor_ & kRingMask)];
  bool inOrder = false;  // batch_ known to be sorted
  bool allDue = false;
  if (batch_.empty() && !current.empty()) {
    // One pass: is the whole bucket due, and already in order?
    allDue = true;
    inOrder = true;
    const Entry* e = current.begin();
    for (size_t i = 0, n = current.size(); i < n; ++i) {
      if (e[i].due > now) {
        allDue = false;
        break;
      }
      if (i > 0 && e[i].before(e[i - 1])) inOrder = false;
    }
    inOrder = inOrder && allDue;
  }
  if (allDue) {
    takeAll(current);  // the whole bucket is due: taken without a copy
    currentMinDue_ = kNever;
  } else if (moved || now >= currentMinDue_) {
    Nanos left = kNever;
    size_t kept = 0;
    for (const Entry& e : current) {
      if (e.due <= now) {
        batch_.push(e);
      } else {
        current[kept++] = e;
        left = std::min(left, e.due);
      }
    }
    current.shrinkTo(kept);
    currentMinDue_ = left;
  }
  // Scheduled in this frame (before step 6): not before the next one.
  if (pushFrame_ == frame) {
    size_t kept = 0;
    for (const Entry& e : batch_) {
      if (e.order >= pushFrameFirst_) {
        current.push(e);
        currentMinDue_ = std::min(currentMinDue_, e.due);
      } else {
        batch_[kept++] = e;
      }
    }
    batch_.shrinkTo(kept);
  }
  auto before = [](const Entry& a, const Entry& b) { return a.before(b); };
  if (!inOrder && !std::is_sorted(batch_.begin(), batch_.end(), before))
    std::sort(batch_.begin(), batch_.end(), before);
}

void Scheduler::start(TimedSequence seq, SceneScript& owner, const char* startedIn) {
  auto frame = seq.release();
  if (!frame) return;
  uint32_t slot = allocRun();
  Run& r = runs_[slot];
  r.frame = frame;
  r.live = true;
  frame.promise().owner = &owner;
  frame.promise().scheduler = this;
  frame.promise().run = Handle{slot, r.generation};
  frame.promise().where = startedIn;  // until its first wait names where it waits
  link(slot, owner);
  ++liveRuns_;
  // The first part runs now; its waits count from whatever time base is current.
  FaultScope scope(currentFaultLog(), &owner, startedIn);
  resume(slot);
}

// Runs a step inside the caller's FaultScope, naming this run's owner and wait in it.
[[gnu::always_inline]] inline void Scheduler::resume(uint32_t slot) {
  Run& r = runs_[slot];
  r.running = true;
  auto frame = r.frame;
  detail::tFaultContext.script = r.owner;
  detail::tFaultContext.where = frame.promise().where;
  frame.resume();
  Run& after = runs_[slot];  // runs_ may have grown while the step ran
  after.running = false;
  if (frame.done() || !after.live) {
    if (after.live) --liveRuns_;
    unlink(slot);
    freeRun(slot);
  }
}

[[gnu::always_inline]] inline void Scheduler::suspend(TimedSequence::promise_type& p, Nanos delay, const char* where) {
  p.where = where;
  uint32_t slot = p.run.index;
  // Only a run that is executing can suspend, and an executing run owns its slot.
  if (slot >= runs_.size() || runs_[slot].generation != p.run.generation) [[unlikely]] {
    invariant(false, "a suspending run owns its slot");
    return;
  }
  if (!runs_[slot].live) return;  // ended (its object hidden) during this very step
  push(timeBase() + delay, Due::Run, slot, p.run.generation);
}

void Scheduler::scheduleCall(SceneScript& owner, const MethodInfo& method, Nanos delay) {
  uint32_t slot;
  if (!freeCalls_.empty()) {
    slot = freeCalls_.back();
    freeCalls_.pop_back();
  } else {
    calls_.push_back({});
    slot = uint32_t(calls_.size() - 1);
  }
  // The script is held by handle, not by pointer, so it may go away before the call is due;
  // resumeDue() looks it up then.
  calls_[slot] = Call{owner.handle(), &method};
  push(timeBase() + delay, Due::Call, slot);
}

void Scheduler::endRunsOf(SceneScript& owner) {
  uint32_t slot = owner.firstRun_;
  while (slot != kNone && invariant(slot < runs_.size() && runs_[slot].owner == &owner, "a script's run list holds its own runs")) {
    // Read first, because unlink() resets the slot's next to kNone.
    uint32_t next = runs_[slot].next;
    Run& r = runs_[slot];
    if (r.live) {
      r.live = false;
      --liveRuns_;
    }
    unlink(slot);
    r.owner = nullptr;
    // A run that is executing is freed by resume() once its step returns.
    if (!r.running) freeRun(slot);
    slot = next;
  }
  owner.firstRun_ = kNone;
}

void Scheduler::resumeDue() {
  takeDue(clock_.now(), clock_.frame());
  if (batch_.empty()) return;
  struct Resuming {
    Scheduler& s;
    explicit Resuming(Scheduler& sched) : s(sched) { s.resuming_ = true; }
    ~Resuming() { s.resuming_ = false; }
  } resuming(*this);
  FaultScope scope(currentFaultLog(), nullptr, nullptr);  // each run names itself in it
  // Runs resumed here schedule their next waits into the buckets, never into batch_; a
  // clear() from inside a step empties batch_ and ends the loop.
  queued_ -= batch_.size();
  for (size_t next = 0; next < batch_.size();) {  // batch_ is re-read: clear() empties it
    const Entry e = batch_[next++];
    base_ = e.due;
    if (e.slot & kCallBit) {
      const uint32_t slot = e.slot & ~kCallBit;
      Call c = calls_[slot];
      freeCalls_.push_back(slot);
      SceneScript* s = lookup_ ? lookup_(c.script) : nullptr;
      if (s && c.method) callHook(s, c.method->name.c_str(), [&] { c.method->call(*s); });
    } else if (e.slot < runs_.size() && runs_[e.slot].generation == e.generation && runs_[e.slot].live) {
      resume(e.slot);
    }
  }
  release(batch_);  // the next buckets to fill take it; the next frame's batch is a bucket
}

void Scheduler::clear() {
  for (uint32_t i = 0; i < runs_.size(); ++i) {
    Run& r = runs_[i];
    if (r.frame && !r.running) {
      r.frame.destroy();
    }
    r.frame = {};
  }
  runs_.clear();
  freeRuns_.clear();
  calls_.clear();
  freeCalls_.clear();
  for (auto& bucket : ring_) bucket.reset();
  heap_.clear();
  heap_.shrink_to_fit();
  spare_.clear();
  batch_.clear();
  cursor_ = 0;  // a new scene's game time starts again at 0
  currentMinDue_ = kNever;
  queued_ = 0;
  liveRuns_ = 0;
}

void Wait::await_suspend(std::coroutine_handle<TimedSequence::promise_type> h) const noexcept {
  auto& p = h.promise();
  // start() hands every run to the scheduler before its first step, so a wait always has one.
  if (p.scheduler) [[likely]]
    p.scheduler->suspend(p, delay, where);
  else
    invariant(false, "a waiting sequence was started by start()");
}

// Returning instead of rethrowing sends the coroutine on to its final suspend, so the exception
// does not pass through resume() into the queue loop.
void TimedSequence::promise_type::unhandled_exception() noexcept {
  reportContentFault("a sequence step threw; the run ends there");
}

}  // namespace terminus
