// terminus_wake_floor: the floor under a scheduler wake on this machine. Bare coroutines
// that loop on a wait of a whole number of frames, resumed from a ring of per-frame
// buckets: no time scale, no ordering within a frame, no owners, no fault scope. The shape
// is `terminus bench-scheduler W1`'s: 10,000 runs, each waking every 30 frames, 3,600
// frames, 1,200,000 wakes. Prints the wall time per wake; bench/scheduler-floor runs it
// and W1 side by side. Uses nothing of the game.
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

constexpr int kRuns = 10000;
constexpr int kPeriod = 30;  // frames: 0.5 s at 60 frames per second
constexpr int kFrames = 3600;
constexpr int kRing = 64;    // buckets, more than the longest wait

std::vector<std::coroutine_handle<>> gBuckets[kRing];
int gFrame = 0;

struct Run {
  struct promise_type {
    Run get_return_object() { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
};

struct WaitFrames {
  int frames;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const { gBuckets[(gFrame + frames) % kRing].push_back(h); }
  void await_resume() const noexcept {}
};

Run tick(int64_t* counter) {
  for (;;) {
    co_await WaitFrames{kPeriod};
    ++*counter;
  }
}

}  // namespace

int main() {
  int64_t counter = 0;
  std::vector<std::coroutine_handle<>> due;
  for (int i = 0; i < kRuns; ++i) tick(&counter);
  auto t0 = std::chrono::steady_clock::now();
  for (gFrame = 1; gFrame <= kFrames; ++gFrame) {
    due.clear();
    due.swap(gBuckets[gFrame % kRing]);
    for (auto h : due) h.resume();
  }
  auto t1 = std::chrono::steady_clock::now();
  const double ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
  const int64_t expected = int64_t(kRuns) * (kFrames / kPeriod);
  std::printf("wake floor: %d runs, %d frames, %lld wakes, total %.1f ms\n", kRuns, kFrames,
              static_cast<long long>(counter), ns / 1e6);
  std::printf("  wall per wake: %.2f ns\n", ns / double(counter));
  // The coroutine frames stay suspended to the end: the process exit takes them.
  return counter == expected ? 0 : 1;
}
