#pragma once
// TimedSequence: a script's timed routine, written as a C++20 coroutine that reads like a
// step table:
//
//   TimedSequence PickupPassengers() {
//     holdBus();
//     co_await wait(0.5);
//     openDoors();
//   }
//   ...
//   start(PickupPassengers());
//
// A sequence must be a member function of a SceneScript: the script owns its runs. start()
// runs it at once up to its first wait; each wait suspends it for that many seconds of
// scaled game time, counted from the time of the code that began the wait (a resumed run
// counts from its due time, so loops never drift). wait(0) resumes in the next frame.
// A run ends after its last step, when its object is hidden or destroyed, or when the
// scene ends; the step that is running always finishes first.
#include <concepts>
#include <coroutine>
#include <source_location>
#include <type_traits>
#include <utility>

#include "platform/game_clock.h"
#include "platform/handle.h"

namespace terminus {

class SceneScript;
class Scheduler;

namespace detail {
template <class... Args>
struct FirstIsScript : std::false_type {};
template <class First, class... Rest>
struct FirstIsScript<First, Rest...>
    : std::bool_constant<std::derived_from<std::remove_pointer_t<std::remove_cvref_t<First>>, SceneScript>> {};
}  // namespace detail
template <class... Args>
concept StartsWithScript = detail::FirstIsScript<Args...>::value;

class [[nodiscard]] TimedSequence {
 public:
  struct promise_type {
    SceneScript* owner = nullptr;
    Scheduler* scheduler = nullptr;
    Handle run{};
    const char* where = nullptr;  // the function of its last wait (or the hook that started it), for fault reports

    template <class Self, class... Args>
      requires std::derived_from<std::remove_cvref_t<Self>, SceneScript>
    explicit promise_type(Self& self, Args&&...) : owner(&self) {}
    template <class Self, class... Args>
      requires std::derived_from<std::remove_cvref_t<Self>, SceneScript>
    explicit promise_type(Self* self, Args&&...) : owner(self) {}
    // Anything else: a free function or a static member returning TimedSequence.
    template <class... Args>
      requires(!StartsWithScript<Args...>)
    explicit promise_type(Args&&...) {
      static_assert(sizeof...(Args) < 0,
                    "a TimedSequence must be a (non-static) member function of a SceneScript: the script owns "
                    "its runs, and its object's hiding ends them");
    }

    TimedSequence get_return_object() {
      return TimedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle_t = std::coroutine_handle<promise_type>;

  TimedSequence(TimedSequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  TimedSequence& operator=(TimedSequence&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~TimedSequence() { reset(); }

  /// Engine side: take ownership of the coroutine frame.
  Handle_t release() { return std::exchange(h_, {}); }

 private:
  explicit TimedSequence(Handle_t h) : h_(h) {}
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle_t h_;
};

/// The awaitable of `co_await wait(seconds)` (SceneScript::wait); only a TimedSequence
/// can await it.
struct Wait {
  Nanos delay;
  const char* where;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<TimedSequence::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace terminus
