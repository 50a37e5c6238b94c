/*
 * Steps coroutine runs and delayed method calls from one queue whose entries name a slot by index
 * and, for runs, by generation. start() gives a frame a slot and runs it to its first wait; the
 * awaiter comes back through suspend() to queue the next step, and resumeDue() later pops it and
 * hands it to resume(). Ending a run leaves its queue entry behind, and the generation check is
 * what makes that entry harmless once the slot is reused. Script code runs inside these steps and
 * can start or end runs, so references into runs_ must not be kept across a step.
 */
#include "engine/scheduler.h"


#include "engine/fault_log.h"
#include "engine/hook_call.h"
#include "platform/registry.h"
#include "platform/content_fault.h"
#include "platform/invariant.h"
#include "platform/scene_script.h"

namespace terminus {

namespace {
constexpr uint32_t kNone = UINT32_MAX;
}

Scheduler::Scheduler(GameClock& clock) : clock_(clock) {}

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

void Scheduler::push(Nanos due, Due what, uint32_t slot, uint32_t generation) {
  queue_.push(Entry{due, nextOrder_++, clock_.frame(), slot, generation, what == Due::Call});
}

void Scheduler::start(TimedSequence seq, SceneScript& owner, const char* startedIn) {
  auto frame = seq.release();
  if (!frame) return;
  uint32_t slot = allocRun();
  Run& r = runs_[slot];
  r.frame = frame;
  r.live = true;
  r.where = startedIn;
  frame.promise().owner = &owner;
  frame.promise().scheduler = this;
  frame.promise().run = Handle{slot, r.generation};
  link(slot, owner);
  ++liveRuns_;
  // The first part runs now; its waits count from whatever time base is current.
  resume(slot);
}

void Scheduler::resume(uint32_t slot) {
  Run& r = runs_[slot];
  r.running = true;
  // The handle is copied because the step may start another run, which can grow runs_ and leave r
  // dangling.
  auto frame = r.frame;
  FaultScope scope(currentFaultLog(), r.owner, frame.promise().where ? frame.promise().where : r.where);
  frame.resume();
  Run& after = runs_[slot];  // runs_ may have grown while the step ran
  after.running = false;
  if (frame.done() || !after.live) {
    if (after.live) --liveRuns_;
    unlink(slot);
    freeRun(slot);
  }
}

void Scheduler::suspend(TimedSequence::promise_type& p, Nanos delay, const char* where) {
  p.where = where;
  uint32_t slot = p.run.index;
  // Only a run that is executing can suspend, and an executing run owns its slot.
  if (!invariant(slot < runs_.size() && runs_[slot].generation == p.run.generation, "a suspending run owns its slot"))
    return;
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
  const Nanos now = clock_.now();
  const uint64_t frame = clock_.frame();
  // Entries deferred from earlier frames compete normally now.
  for (auto& e : deferred_) queue_.push(e);
  deferred_.clear();
  while (!queue_.empty() && queue_.top().due <= now) {
    Entry e = queue_.top();
    queue_.pop();
    // Without this, a wait(0) begun in this loop would be due at once and could keep the loop from
    // ending.
    if (e.frame == frame) {
      deferred_.push_back(e);  // scheduled this frame: not before the next one
      continue;
    }
    // While an entry is resumed, timeBase() is its due time and not the frame's, so late frames
    // add no drift. A run due at 100 and resumed at 116 that waits 50 more is due at 150, not 166.
    struct ResumingAt {
      Scheduler& s;
      ResumingAt(Scheduler& sched, Nanos due) : s(sched) {
        s.resuming_ = true;
        s.base_ = due;
      }
      ~ResumingAt() { s.resuming_ = false; }
    } resumingAt(*this, e.due);
    if (e.call) {
      // Copied before the slot is given back, since the called method may schedule a call that
      // reuses the slot or grows calls_.
      Call c = calls_[e.slot];
      freeCalls_.push_back(e.slot);
      SceneScript* s = lookup_ ? lookup_(c.script) : nullptr;
      if (s && c.method) callHook(s, c.method->name.c_str(), [&] { c.method->call(*s); });
    } else if (e.slot < runs_.size() && runs_[e.slot].generation == e.generation && runs_[e.slot].live) {
      resume(e.slot);
    }
  }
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
  queue_ = {};
  deferred_.clear();
  liveRuns_ = 0;
}

void Wait::await_suspend(std::coroutine_handle<TimedSequence::promise_type> h) const noexcept {
  auto& p = h.promise();
  // start() hands every run to the scheduler before its first step, so a wait always has one.
  if (invariant(p.scheduler != nullptr, "a waiting sequence was started by start()")) p.scheduler->suspend(p, delay, where);
}

// Returning instead of rethrowing sends the coroutine on to its final suspend, so the exception
// does not pass through resume() into the queue loop.
void TimedSequence::promise_type::unhandled_exception() noexcept {
  reportContentFault("a sequence step threw; the run ends there");
}

}  // namespace terminus
